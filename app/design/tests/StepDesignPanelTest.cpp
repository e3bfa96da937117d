// The step design panel's parts on the real plan and movement blocks: the
// node movement rows and what a typed value moves.
#include <QLineEdit>

#include <cmath>

#include <QSignalSpy>
#include <QTest>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include "WorkbenchMessageBox.h"
#include "core/CoordinateSystem.h"
#include "design/AdjustStepBasedOnStepWidget.h"
#include "design/AdjustStepBasedOnValueWidget.h"
#include "design/TreatmentStepAdjustWidget.h"
#include "design/tests/SidePanelsFixture.h"
#include "core/SingleToothMoveInfo.h"
#include "design/TreatmentStepWidget.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MessageBoxFramelessWidget.h"

namespace side_panels_test {
namespace {

// Types values into the movement rows and works the staging panel, then checks the real blocks:
// the tooth's numbers, the plan's node stages and the messages sent. The first tests use the rows
// alone, with a tooth chosen in the rows and selected in the block. The staging tests start from
// two plans of 16 stages; AddNodeAt opens an edit at a stage and tells the panel, Select picks the
// tooth, and saving, cancelling or changing the pace acts on that edit. Notes go to a runner that
// collects them in place of a dialog.
class NodeRowsTest : public SidePanelsTest {
 protected:
  // Finds a box by its place among the children, so the indexes in the tests depend on the order
  // in which the rows create their boxes.
  static MolvraSpinBox* Box(QWidget& rows, int index) { return rows.findChildren<MolvraSpinBox*>().at(index); }
  static SingleToothMoveInfo Record(int fdi) {
    SingleToothMoveInfo info;
    info.toothNumber = fdi;
    return info;
  }
  // The rows act on the tooth of the last record and the block moves the
  // selected tooth only.
  void Choose(int fdi, TreatmentStepAdjustTranslationWidget& translation, TreatmentStepAdjustRotationWidget& rotation) {
    translation.SetCurrentTooth(Record(fdi));
    rotation.SetCurrentTooth(Record(fdi));
    Select(fdi);
  }
};

// Boxes 0-2 are the left ones (since the previous node), 3-5 the "current"
// ones; the number is the component of Numbers() the row moves.
TEST_F(NodeRowsTest, ATypedTotalAndATypedChangeFromTheRecordMoveTheSameComponent) {
  // A left box takes a change and a "current" box a total. For tooth 12 the record holds 1.0 and
  // the typed 0.5 must give 1.5; for tooth 11 the typed 1.5 is already the total.
  TreatmentStepAdjustTranslationWidget translation;
  TreatmentStepAdjustRotationWidget rotation;
  struct Row {
    int fdi;  // a tooth of its own per row
    QWidget* rows;
    int box;
    int component;  // mesio-distal, bucco-lingual, extrusion, tip, torque, rotation
    double recorded;
    const char* text;
    double total;
  };
  const Row rows[] = {
      {11, &translation, 3, 0, 0.0, "1.5", 1.5},  {12, &translation, 0, 0, 1.0, "0.5", 1.5},
      {13, &translation, 4, 1, 0.0, "-0.8", 0.8}, {14, &translation, 1, 1, 0.3, "0.5", 0.8},
      {15, &translation, 5, 2, 0.0, "0.4", 0.4},  {16, &translation, 2, 2, 0.1, "0.3", 0.4},
      {21, &rotation, 3, 5, 0.0, "6", 6.0},       {22, &rotation, 0, 5, 2.0, "4", 6.0},
      {23, &rotation, 4, 4, 0.0, "3", 3.0},       {24, &rotation, 1, 4, 1.0, "2", 3.0},
      {25, &rotation, 5, 3, 0.0, "5", 5.0},       {26, &rotation, 2, 3, 4.0, "1", 5.0},
  };
  // Numbers() lists tip before torque, the record torque before tip.
  const int recordIndex[6] = {0, 1, 2, 4, 3, 5};
  for (const Row& r : rows) {
    Choose(r.fdi, translation, rotation);
    // Only the record is written, the tooth is not moved. The expected total can therefore come
    // only from the record plus the typed change.
    mouth->GetCurrentMoveInfoRef(FDIToToothID(r.fdi)).values[recordIndex[r.component]] = r.recorded;
    NumbersTest::Enter(Box(*r.rows, r.box), r.text);
    // Compares sizes without the sign: -0.8 typed for tooth 13 is checked against 0.8.
    EXPECT_NEAR(std::abs(Numbers(r.fdi)[r.component]), r.total, 1e-3) << r.fdi << " " << r.text;
  }
}

TEST_F(NodeRowsTest, FillingTheRowsMovesNothingAndAWordMovesNothing) {
  TreatmentStepAdjustTranslationWidget translation;
  translation.SetCurrentTooth(Record(21));
  Select(21);
  const std::vector<double> before = Numbers(21);
  // The nine texts fill the left, "current" and target columns in turn, three each, so box 3 shows
  // the fourth text.
  translation.SetValues("1", "2", "3", "4", "5", "6", "7", "8", "9");
  EXPECT_EQ(Numbers(21), before);
  EXPECT_EQ(Box(translation, 3)->Text(), "4");
  // A line edit holds back its return signal while a validator rejects the text. Without the
  // validator the word can reach the row's own handling.
  Box(translation, 3)->findChild<QLineEdit*>("Input")->setValidator(nullptr);
  NumbersTest::Enter(Box(translation, 3), "abc");
  NumbersTest::Enter(Box(translation, 3), "");
  EXPECT_EQ(Numbers(21), before);
  // Before any tooth: tooth 0, which moves nothing.
  TreatmentStepAdjustTranslationWidget fresh;
  NumbersTest::Enter(Box(fresh, 3), "1.5");
  EXPECT_EQ(Numbers(21), before);
}

TEST_F(NodeRowsTest, TheRowsTextsAndArrowSteps) {
  for (int language : {0, 1}) {
    IniSetting::SetLanguage(language);
    TreatmentStepAdjustTranslationWidget translation;
    TreatmentStepAdjustRotationWidget rotation;
    // Collected in child order with empty labels left out, six from each widget. The Chinese list
    // can be split at spaces because none of its labels contains one.
    QStringList texts;
    for (QWidget* rows : {static_cast<QWidget*>(&translation), static_cast<QWidget*>(&rotation)})
      for (QLabel* label : rows->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    const QStringList expected =
        language ? QStringList{"translation", "mesial/distal", "buccal/lingual", "extrusion/intrusion",
                               "current",     "target",        "rotation",       "rotation",
                               "torque",      "tip",           "current",        "target"}
                 : QString::fromUtf8("平移 近中/远中 唇向/舌向 升高/压低 当前 目标 旋转 旋转 转矩 轴倾 当前 目标")
                       .split(' ');
    EXPECT_EQ(texts, expected);
    // Another tooth for each language, so the second pass starts from one that the first has not
    // moved.
    const int fdi = language ? 31 : 41;
    Choose(fdi, translation, rotation);
    NumbersTest::Up(Box(translation, 0));  // the left boxes step by 0.1 mm and 1 degree
    EXPECT_NEAR(std::abs(Numbers(fdi)[0]), 0.1, 1e-3);
    NumbersTest::Up(Box(rotation, 0));
    EXPECT_NEAR(std::abs(Numbers(fdi)[5]), 1.0, 1e-3);
    // This box still stands at 0 although the left box has turned the tooth by 1 degree. One step
    // up asks for a total of 0.1, so the tooth turns back from 1.0 to 0.1.
    NumbersTest::Up(Box(rotation, 3));  // the "current" boxes by 0.1: from 0 to a total of 0.1
    EXPECT_NEAR(std::abs(Numbers(fdi)[5]), 0.1, 1e-3);
  }
}

// ---------------------------------------------------------------- the panel

// Messages 14 and 20 of the plan block, as they come.
class PlanMessages : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    // The message kind is what tells the type behind the untyped payload, so the cast is done for
    // this kind only. The step is copied at once and the payload pointer is not kept.
    if (content == SC_REFERENCE_STEP && payload)
      steps.push_back(static_cast<TreatementRerferenceStepInfo*>(payload)->step);
    if (content == SC_TREATMENT_PLAN_CHANGED) ++reloads;
  }
  std::vector<int> steps;
  int reloads = 0;
};

// Upper and lower plans of 16 stages made from moved teeth, the upper one
// shown at stage 8 with a node being added there, as the playback bar starts
// it; the notes the panel shows are answered by the test.
class StagingTest : public SidePanelsLanguageTest {
 protected:
  // The order matters: the block is opened, the pace and plan name are set, and each jaw's tooth
  // is moved before its plan is made from the moved state. At the default pace of 0.25 mm a shift
  // of 3.9 mm takes 15.6 steps, rounded up to the 16 stages checked here.
  void SetUp() override {
    SidePanelsLanguageTest::SetUp();
    plan = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    ASSERT_TRUE(plan);
    plan->InitFunctionBlock();
    plan->OpenFunctionBlock();
    plan->SetPaceType(TREATMENT_PACE_BY_VALUE);
    plan->SetTreatmentPlaneName("plan1");
    Shift(21, 3.9);
    ASSERT_EQ(plan->CreateFinalStateTp(kUpperArch), "plan1");
    Shift(36, 3.9);
    ASSERT_EQ(plan->CreateFinalStateTp(kLowerArch), "plan1");
    ASSERT_EQ(Steps(kUpperArch), (std::vector<int>{0, 16}));
    plan->RecoveryStage(kUpperArch, 8, false);
    // Answers each note with 1 and keeps its title and text for the test. A note that offers a
    // cancel button counts as a failure.
    SetWorkbenchMessageRunner([this](const QString& title, const QString& content, bool withCancel) {
      notes.push_back({title, content});
      EXPECT_FALSE(withCancel);
      return 1;
    });
  }
  void TearDown() override {
    // The runner holds a pointer to this fixture and must be gone before the fixture is.
    SetWorkbenchMessageRunner(nullptr);
    // The plan block comes from the manager and is not made anew here, so a pace mode left by a
    // test would carry over to the next one.
    plan->SetPaceType(TREATMENT_PACE_BY_VALUE);
    plan->OnConfirmButtonDown(kUpperArch, false, 0.25, 3.0);  // leaves no edit open
    plan->SetEditState(-1);
    plan->CloseFunctionBlock();
    SidePanelsLanguageTest::TearDown();
  }
  // Takes the FDI number and changes only the tooth's frame. The plan block is not told, so a test
  // that needs it to know calls OnTeethMove afterwards.
  void Shift(int fdi, double x) {
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(Frame(fdi)->GetMatrix());
    m->SetElement(0, 3, m->GetElement(0, 3) + x);
    Frame(fdi)->SetMatrix(m);
  }
  // The node stages of the jaw's plan, from the block's table.
  std::vector<int> Steps(ArchType arch) {
    TreatmentAllNodeSteps table;
    plan->GetNodeStepArrayInfo(arch, table);
    std::vector<int> steps;
    for (const auto& entry : table.steps) steps.push_back(entry.second);
    return steps;
  }
  // The index of the last node at or before the stage.
  int NodeBefore(ArchType arch, int step) {
    // Expects the stages in ascending order. With nodes at 0, 8 and 16, stage 12 gives index 1,
    // and so does stage 8 itself; a stage before the first node gives 0.
    const std::vector<int> steps = Steps(arch);
    int index = 0;
    for (int k = 0; k < static_cast<int>(steps.size()); ++k)
      if (steps[k] <= step) index = k;
    return index;
  }
  // As the playback bar adds a node at the shown stage and tells the panel.
  void AddNodeAt(TreatmentStepWidget& panel, ArchType arch, int step) {
    // The stage must be shown and the edit started before the panel hears of it. With nodes at 0,
    // 8 and 16, adding at 12 sends node index 1 and stage 12.
    plan->RecoveryStage(arch, step, false);
    ASSERT_TRUE(plan->StartAddNode(arch, step));
    panel.SendSelectedNode(arch == kUpperArch, NodeBefore(arch, step), step);
  }
  // Gives nine texts: 0 to 2 from the left boxes, 3 to 5 from the "current" ones and 6 to 8 from
  // the last three labels. This depends on the target labels being the last children created.
  static QStringList Texts(QWidget* rows) {
    QStringList texts;
    for (MolvraSpinBox* box : rows->findChildren<MolvraSpinBox*>()) texts << box->Text();
    const QList<MolvraLabel*> labels = rows->findChildren<MolvraLabel*>();
    for (int k = labels.size() - 3; k < labels.size(); ++k) texts << labels[k]->text();  // the target column
    return texts;
  }

  TreatmentPlanFB* plan = nullptr;
  // Title and text of each note, in the order they came.
  std::vector<std::pair<QString, QString>> notes;
};

TEST_P(StagingTest, ASelectedToothFillsTheRowsAndTheTitle) {
  TreatmentStepWidget panel;
  EXPECT_EQ(panel.Title(), Text("selected", "选中"));
  AddNodeAt(panel, kUpperArch, 5);
  EXPECT_EQ(panel.Title(), Text("tooth 0, step 5", "牙齿0, 5 步"));
  // The target texts are written by hand and all differ, so a value shown in the wrong row or
  // column is noticed.
  SingleToothMoveInfo& final = mouth->GetFinalMoveInfoRef(FDIToToothID(21));
  final.mesioDistal = "3.90";
  final.labialLingual = "0.10";
  final.extrusionIntrusion = "0.20";
  final.rotation = "7.00";
  final.torque = "8.00";
  final.tip = "9.00";
  Select(21);  // message 9 from the tooth block
  EXPECT_EQ(panel.Title(), Text("tooth 21, step 5", "牙齿21, 5 步"));
  const SingleToothMoveInfo now = move->CalculateToothMoveInfo(FDIToToothID(21), false);
  SingleToothMoveInfo previous;
  // Takes the FDI number itself, while CalculateToothMoveInfo above takes the converted tooth ID.
  plan->SendPreNodeMoveInfo(21, previous);
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  EXPECT_EQ(Texts(panel.TranslationRows()),
            (QStringList{q(previous.mesioDistal), q(previous.labialLingual), q(previous.extrusionIntrusion),
                         q(now.mesioDistal), q(now.labialLingual), q(now.extrusionIntrusion), "3.90", "0.10", "0.20"}));
  EXPECT_EQ(Texts(panel.RotationRows()),
            (QStringList{q(previous.rotation), q(previous.torque), q(previous.tip), q(now.rotation), q(now.torque),
                         q(now.tip), "7.00", "8.00", "9.00"}));
  EXPECT_EQ(panel.TranslationRows()->CurrentTooth(), 21);
  EXPECT_EQ(panel.ValuePace()->CurrentTooth(), 21);
  EXPECT_EQ(panel.StepPace()->CurrentTooth(), 21);
  // While adding, the block's default paces.
  EXPECT_DOUBLE_EQ(panel.ValuePace()->GetTranslationVolume(), 0.25);
  EXPECT_DOUBLE_EQ(panel.ValuePace()->GetRotationVolume(), 3.0);
  // A typed total in the "current" box moves the tooth through the plan block.
  NumbersTest::Enter(panel.TranslationRows()->findChildren<MolvraSpinBox*>().at(3), "1.5");
  EXPECT_NEAR(std::abs(Numbers(21)[0]), 1.5, 1e-3);
}

// Tooth 21 goes 3.9 mm over the 16 stages; with nodes at 8 and 12 the
// columns are the move since stage 8, the move so far and the plan's total.
TEST_P(StagingTest, TheColumnsCountFromThePreviousNodeAndToThePlansEnd) {
  TreatmentStepWidget panel;
  AddNodeAt(panel, kUpperArch, 8);
  // Closes the first edit and returns the stage of the new node. Without that node the next edit
  // would count its left column from stage 0 instead of 8.
  ASSERT_EQ(plan->OnConfirmButtonDown(kUpperArch, false, 0.25, 3.0), 8);
  AddNodeAt(panel, kUpperArch, 12);
  Select(21);
  const QStringList texts = Texts(panel.TranslationRows());
  ASSERT_EQ(texts.size(), 9);
  // The shift was along the x axis of the matrix, which need not match one of the tooth's own
  // directions. The root of the summed squares gives the distance however it is split over the
  // three rows.
  auto length = [&](int first) {
    double sum = 0.0;
    for (int k = first; k < first + 3; ++k) sum += texts[k].toDouble() * texts[k].toDouble();
    return std::sqrt(sum);
  };
  // Four of the 16 stages are 0.975 mm, twelve are 2.925 mm, and the target column holds the whole
  // 3.9 mm.
  EXPECT_NEAR(length(0), 3.9 * 4 / 16, 0.02);
  EXPECT_NEAR(length(3), 3.9 * 12 / 16, 0.02);
  EXPECT_NEAR(length(6), 3.9, 0.02);
}

TEST_P(StagingTest, ThePaceModeSwapsTheSameTwoInputsAndTellsTheBlock) {
  TreatmentStepWidget panel;
  PlanMessages seen;
  plan->AddObserver(&seen);
  AddNodeAt(panel, kUpperArch, 10);
  Select(21);
  // Both inputs are fetched once. The checks below show that switching modes puts the same two
  // objects in and out and does not create new ones.
  AdjustStepBasedOnStepWidget* byStep = panel.StepPace();
  AdjustStepBasedOnValueWidget* byValue = panel.ValuePace();
  EXPECT_EQ(panel.CurrentPace(), byValue);
  // The input not in use has no parent, but the panel still keeps it and hands it out.
  EXPECT_EQ(byStep->parentWidget(), nullptr);
  panel.PaceMode()->setCurrentIndex(1);
  EXPECT_EQ(plan->GetPaceType(), TREATMENT_PACE_BY_REFERENCE_STEP);
  EXPECT_EQ(panel.CurrentPace(), byStep);
  EXPECT_EQ(byValue->parentWidget(), nullptr);
  ASSERT_FALSE(seen.steps.empty());
  EXPECT_EQ(byStep->TotalStep()->value(), seen.steps.back());  // message 14's step
  byStep->TotalStep()->setValue(4);
  // The node being added is at stage 10 and the one before it at 0, so the total is the 4 typed
  // steps alone.
  EXPECT_EQ(plan->GetTotalNum(), 4 + 0);  // counted from the node at 0
  panel.PaceMode()->setCurrentIndex(0);
  EXPECT_EQ(plan->GetPaceType(), TREATMENT_PACE_BY_VALUE);
  EXPECT_EQ(panel.StepPace(), byStep);
  EXPECT_EQ(panel.ValuePace(), byValue);
  EXPECT_EQ(panel.CurrentPace(), byValue);
  // The typed 4 survives while its input is out of the panel.
  EXPECT_EQ(byStep->TotalStep()->value(), 4);
  EXPECT_DOUBLE_EQ(byValue->GetTranslationVolume(), 0.25);  // reloaded from the block (message 20)
  EXPECT_GE(seen.reloads, 1);
  // The observer is a local object and must leave the block before it goes out of scope.
  plan->RemoveObserver(&seen);
}

TEST_P(StagingTest, SaveConfirmsOnceAndIsLockedForTwoSeconds) {
  TreatmentStepWidget panel;
  QSignalSpy recalculated(&panel, &TreatmentStepWidget::RecaculateNode);
  QSignalSpy shown(&panel, &TreatmentStepWidget::ShowStepAdjustWidget);
  AddNodeAt(panel, kUpperArch, 8);
  Select(21);
  panel.SaveButton()->click();
  // Falls within the lock, so it must add no second node and send no second signal.
  panel.SaveButton()->click();  // a double click
  EXPECT_EQ(Steps(kUpperArch), (std::vector<int>{0, 8, 16}));
  ASSERT_EQ(recalculated.count(), 1);
  EXPECT_EQ(recalculated[0][0].toBool(), true);
  EXPECT_EQ(recalculated[0][1].toInt(), 8);
  ASSERT_EQ(shown.count(), 1);
  EXPECT_FALSE(shown[0][0].toBool());
  EXPECT_TRUE(notes.empty());
  EXPECT_FALSE(panel.SaveButton()->isEnabled());
  // Returns as soon as the button is enabled again; the 30 seconds are only the limit for a slow
  // machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel.SaveButton()->isEnabled(); }, 30000));
}

// A refused step count leaves the plan as it was and says so first.
TEST_P(StagingTest, ARefusedConfirmationIsToldBeforeThePanelGoes) {
  TreatmentStepWidget panel;
  AddNodeAt(panel, kUpperArch, 8);
  panel.SaveButton()->click();
  ASSERT_EQ(Steps(kUpperArch), (std::vector<int>{0, 8, 16}));
  // Created after the first save, so the counts below belong to the refused one alone.
  QSignalSpy recalculated(&panel, &TreatmentStepWidget::RecaculateNode);
  QSignalSpy shown(&panel, &TreatmentStepWidget::ShowStepAdjustWidget);
  AddNodeAt(panel, kUpperArch, 10);
  Shift(11, 0.5);
  // Shift went past the block, so the move of tooth 11 is reported to it here.
  plan->OnTeethMove({FDIToToothID(11)});
  panel.PaceMode()->setCurrentIndex(1);
  panel.StepPace()->SetTotalStep(0);  // no stage after the node at 8
  // The first save has locked the button, and a click on a disabled button does nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.SaveButton()->isEnabled(); }, 30000));
  panel.SaveButton()->click();
  EXPECT_EQ(Steps(kUpperArch), (std::vector<int>{0, 8, 16}));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].first, Text("note", "提示"));
  EXPECT_EQ(notes[0].second, Text("The total step count is below the previous node's; the node was not changed.",
                                  "总步数小于上一节点，节点未修改。"));
  ASSERT_EQ(recalculated.count(), 1);
  // The stage argument is -1 here, where a successful save sends the stage of the new node.
  EXPECT_EQ(recalculated[0][1].toInt(), -1);
  ASSERT_EQ(shown.count(), 1);
}

TEST_P(StagingTest, TheConfirmationBoxConfirmsOrCancelsAndTheToothNoteKeepsThePanelsTitle) {
  // Cancelling comes first because it leaves the plan at 0 and 16, so the accepting pass starts
  // from the same nodes.
  for (bool accept : {false, true}) {
    TreatmentStepWidget panel;
    QSignalSpy shown(&panel, &TreatmentStepWidget::ShowStepAdjustWidget);
    AddNodeAt(panel, kUpperArch, 8);
    Select(21);
    QString title;
    QSize size;
    // Arranged before the message is sent, because the box has to be answered while it is open.
    WhenModal([&] {
      auto* box = qobject_cast<MessageBoxFramelessWidget*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      size = box->size();
      title = box->findChild<QLabel*>("TxtTitle")->text();
      accept ? box->slot_ok_clicked() : box->slot_cancel_clicked();
    });
    plan->SendMessageBoxInfo();  // message 16
    EXPECT_EQ(size, QSize(420, 220));
    EXPECT_EQ(title, "critical");
    EXPECT_EQ(Steps(kUpperArch), accept ? (std::vector<int>{0, 8, 16}) : (std::vector<int>{0, 16})) << accept;
    // The panel asks to be hidden once, whether the box was accepted or cancelled.
    ASSERT_EQ(shown.count(), 1);
  }
  TreatmentStepWidget panel;
  move->ShowMessageBox();  // message 21, titled "critical" in its payload
  // Only the tooth note is counted: the two confirmation boxes above did not go through the
  // runner.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].first, Text("note", "提示"));
}

TEST_P(StagingTest, CancelAndSaveUseTheLowerJawUntilAJawIsGiven) {
  // AddNodeAt is left out on purpose of this case: SendSelectedNode is not called, so the panel
  // has been given no jaw when Save is clicked.
  TreatmentStepWidget panel;
  plan->RecoveryStage(kLowerArch, 8, false);
  ASSERT_TRUE(plan->StartAddNode(kLowerArch, 8));
  panel.SaveButton()->click();
  EXPECT_EQ(Steps(kLowerArch), (std::vector<int>{0, 8, 16}));
  EXPECT_EQ(Steps(kUpperArch), (std::vector<int>{0, 16}));
  QSignalSpy shown(&panel, &TreatmentStepWidget::ShowStepAdjustWidget);
  // Cancel still works although the save just before has locked the Save button.
  panel.CancelButton()->click();
  ASSERT_EQ(shown.count(), 1);
  EXPECT_FALSE(shown[0][0].toBool());
}

TEST_P(StagingTest, PacesStopAtTheirLowerBoundsAndANegativeToothAsksNothing) {
  TreatmentStepWidget panel;
  AddNodeAt(panel, kUpperArch, 10);
  Select(21);
  DoubleSpinBox* translation = panel.ValuePace()->TranslationPace();
  DoubleSpinBox* rotation = panel.ValuePace()->RotationPace();
  // Zero is below both limits, so the values become 0.1 mm and 1 degree.
  translation->setValue(0.0);
  rotation->setValue(0.0);
  EXPECT_DOUBLE_EQ(translation->value(), 0.1);
  EXPECT_DOUBLE_EQ(rotation->value(), 1.0);
  translation->stepBy(1);
  rotation->stepBy(1);
  EXPECT_DOUBLE_EQ(translation->value(), 0.2);
  EXPECT_DOUBLE_EQ(rotation->value(), 2.0);
  // Five steps of 0.1 down from 0.2 would end at -0.3, so the value stops at 0.1.
  translation->stepBy(-5);
  EXPECT_DOUBLE_EQ(translation->value(), 0.1);

  PlanMessages seen;
  plan->AddObserver(&seen);
  plan->SetPaceType(TREATMENT_PACE_BY_REFERENCE_STEP);
  // Drops what the change of pace itself may have sent; from here on only the request for a tooth
  // counts.
  seen.steps.clear();
  SingleToothMoveInfo negative;
  negative.toothNumber = -1;
  panel.StepPace()->SetCurrentTooth(negative);
  EXPECT_TRUE(seen.steps.empty());
  // The negative number is not taken over, so the tooth selected before stays.
  EXPECT_EQ(panel.StepPace()->CurrentTooth(), 21);
  plan->RemoveObserver(&seen);
}

TEST_P(StagingTest, APanelGoneLeavesBothBlocksObservers) {
  { TreatmentStepWidget gone; }
  // With a panel alive this message leads to a note, as the confirmation test shows. An empty list
  // means that the destroyed panel no longer listens.
  move->ShowMessageBox();
  plan->SendMessageBoxInfo();
  Select(21);
  EXPECT_TRUE(notes.empty());
}

TEST_P(StagingTest, ScreenshotsInBothPaceModes) {
  QWidget view;
  Backdrop(view);
  // The view is the parent and deletes the panel.
  auto* panel = new TreatmentStepWidget(&view);
  panel->setObjectName("mTreatmentStepWidget");  // as the main window names it
  SingleToothMoveInfo& final = mouth->GetFinalMoveInfoRef(FDIToToothID(21));
  final.mesioDistal = "3.90";
  final.labialLingual = final.extrusionIntrusion = final.rotation = final.torque = final.tip = "0.00";
  AddNodeAt(*panel, kUpperArch, 8);
  Select(21);
  panel->move(20, 20);
  view.show();
  for (int mode : {0, 1}) {
    panel->PaceMode()->setCurrentIndex(mode);
    QApplication::processEvents();
    // The two modes may differ in size, so the events are handled before the panel is measured and
    // again after resizing. The extra 40 leaves 20 on each side of the panel, which stands at (20,
    // 20).
    view.resize(panel->size() + QSize(40, 40));
    QApplication::processEvents();
    const QImage shot = Saved(SaveScreenshot(view, Name(mode ? "staging_panel_steps" : "staging_panel_paces")));
    // InShot adds the 20 of the saved picture's margin to the panel's own offset of 20, so the
    // body starts at (40, 40).
    const QRect body = InShot(panel, &view);
    EXPECT_EQ(QColor(shot.pixel(body.center().x(), body.bottom() - 3)), QColor("#343F48")) << mode;
    // One pixel in from the corner the grey backdrop must show through, which a square corner
    // would cover.
    EXPECT_EQ(QColor(shot.pixel(body.left() + 1, body.top() + 1)), QColor(120, 120, 120)) << mode;  // rounded
    EXPECT_TRUE(HasWhite(shot, InShot(panel->findChild<QLabel*>("txtTitle"), &view))) << mode;
    EXPECT_TRUE(HasWhite(shot, InShot(panel->SaveButton(), &view))) << mode;
    // Counts clearly blue pixels in the link's box and asks for more than 10, so a few stray ones
    // are not enough.
    EXPECT_GT(Count(shot, InShot(panel->MoveToTargetLink(), &view),
                    [](const QColor& c) { return c.blue() > 150 && c.red() < 120; }),
              10)
        << mode;
    QWidget* pace = panel->CurrentPace();
    EXPECT_TRUE(pace->isVisible()) << mode;
    EXPECT_TRUE(HasWhite(shot, InShot(pace, &view))) << mode;
    // The input for the current mode must lie wholly inside the panel and not be cut off at its
    // edge.
    EXPECT_TRUE(body.contains(InShot(pace, &view))) << mode;
  }
}

// 0 runs the staging tests in Chinese and 1 in English. The row tests above are not part of this
// and set the language themselves where they need it.
INSTANTIATE_TEST_SUITE_P(BothLanguages, StagingTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace side_panels_test
