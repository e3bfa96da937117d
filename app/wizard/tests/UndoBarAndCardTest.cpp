// The undo bar over the real move and repair blocks, its initialize button,
// and the patient card with its two page windows.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <filesystem>
#include <functional>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "cases/PhotoPreviewRefactorWidget.h"
#include "cases/SchemeReportWidget.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "design/IntializeButton.h"
#include "movement/MoveToothFB.h"
#include "plan/SaveFinalStateFB.h"
#include "prepare/RepairModelFB.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"
#include "widgets/PaintedButtons.h"
#include "widgets/tests/WidgetTestUtil.h"
#include "wizard/PatientInfoWidget.h"
#include "wizard/UndoAndRedoWidget.h"

namespace {

// The tests tell the jaw's stages apart by triangle count. With the same resolution n both ways a
// VTK sphere has 2 * n * (n - 2) triangles: 96 for 8, 240 for 12 and 448 for 16.
vtkSmartPointer<vtkPolyData> Sphere(int resolution) {
  vtkNew<vtkSphereSource> source;
  source->SetThetaResolution(resolution);
  source->SetPhiResolution(resolution);
  source->Update();
  // The returned smart pointer takes its own reference to the output, which keeps the mesh alive
  // after the source is destroyed on return.
  return source->GetOutput();
}

// Any other opened block: it hears of every tooth move, and notes how many
// triangles the lower jaw has at that moment.
class TeethMoveWatcher : public AbstractFunctionBlock {
 public:
  // Takes a callback and not a number, because the count has to be read at the moment a move is
  // announced, not when the watcher is built.
  explicit TeethMoveWatcher(std::function<vtkIdType()> lowerPolys) : m_lowerPolys(std::move(lowerPolys)) {
    m_type = FB_GRID;
  }
  void OnFBOpen() override {}
  void OnFBClose() override {}
  void OnTeethMove(const std::vector<ToothID>&) override { polysAtMove.push_back(m_lowerPolys()); }
  // One entry per announcement, in order. front() is thus the jaw's triangle count when the first
  // tooth move of a click was heard.
  std::vector<vtkIdType> polysAtMove;

 private:
  std::function<vtkIdType()> m_lowerPolys;
};

// A designed case's teeth in the move block and a scanned lower jaw in the
// repair block, both in one private block manager.
class UndoBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before anything renders, so that the tests need no window on the screen.
    window_->SetOffScreenRendering(1);
    window_->SetSize(640, 480);
    view_.Init(window_);
    blocks_.RegisterGenerator(move_ = new MoveToothFB);
    blocks_.RegisterGenerator(repair_ = new RepairModelFB);
    // The lambda reads the jaw through the fixture at call time. That matters because the case
    // data is filled in further down, after the watcher is registered.
    blocks_.RegisterGenerator(watcher_ = new TeethMoveWatcher([this] { return LowerPolys(); }));
    blocks_.SetRenderWindowManager(&view_);
    blocks_.SetMolvraData(&data_);
    blocks_.SetOperateStep(16);
    root_ = molvra::test::MakeTempDir("undo-bar");
    repair_->SetLanguageFilePath(root_ + "/Language.ini");
    molvra::test::BuildMovementCase(data_, root_, "case_undo");
    // Must follow BuildMovementCase, which fills the data this jaw belongs to. The sphere of 96
    // triangles stands for the untrimmed scan.
    Lower()->SetArchPolyData(Sphere(8));
    Lower()->SetArchExist(true);
    move_->InitFunctionBlock();
    // The watcher has to be open to hear of tooth moves. The move and repair blocks are opened
    // later, by the tests or by MoveAndTrim().
    watcher_->OpenFunctionBlock();
    bar_ = std::make_unique<UndoAndRedoWidget>(nullptr, &blocks_);
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the teardown; the result
    // is deliberately left unread.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  ArchObject* Lower() { return data_.GetMouthObject()->GetArchObject(kLowerArch); }
  vtkIdType LowerPolys() { return Lower()->GetArchPolyData()->GetNumberOfPolys(); }
  std::vector<double> Pose(int fdi) {
    vtkMatrix4x4* m = data_.GetMouthObject()->GetToothObject(FDIToToothID(fdi))->GetCoordinateSystem()->GetMatrix();
    std::vector<double> pose;
    // Copies the 4 x 4 matrix row by row: k = 6 reads row 1, column 2. Being a copy, an earlier
    // pose stays as it was when the tooth moves later.
    for (int k = 0; k < 16; ++k) pose.push_back(m->GetElement(k / 4, k % 4));
    return pose;
  }
  // A tooth moved and the jaw trimmed, each a step of its block's history.
  void MoveAndTrim() {
    blocks_.OpenFunctionBlcok(FB_MOVE_TOOTH);
    blocks_.OpenFunctionBlcok(FB_REPAIR_MODEL);
    vtkActor* actor = data_.GetMouthObject()->GetToothObject(FDIToToothID(11))->GetToothActor();
    // The translation below works on the selection, so the helper stops here if the pick did not
    // yield tooth 11. The pick answers with a ToothID, hence the conversion for the comparison.
    ASSERT_EQ(move_->SelectSingleTooth(actor), FDIToToothID(11));
    move_->TranslateToothWithInputDistance(11, TOOTH_MOVE_BUCCAL, "0.5");
    Lower()->SetArchPolyData(Sphere(12));
    // Pushed after the new mesh is in place, so the entry holds the trimmed jaw of 240 triangles.
    // Undo then leads back to the 96 of the scan.
    repair_->PushModelInfoToStack();
  }

  vtkNew<vtkRenderWindow> window_;
  RenderWindowManager view_;
  MolvraData data_;
  FunctionBlockManager blocks_;
  MoveToothFB* move_ = nullptr;
  RepairModelFB* repair_ = nullptr;
  TeethMoveWatcher* watcher_ = nullptr;
  std::string root_;
  // Declared last and so destroyed first, before the block manager it points to. The manager in
  // turn goes before the data and the view it was given.
  std::unique_ptr<UndoAndRedoWidget> bar_;
};

TEST_F(UndoBarTest, OneClickStepsBothOpenBlocksBackAndForth) {
  const std::vector<double> before = Pose(11);
  const vtkIdType untrimmed = LowerPolys();
  MoveAndTrim();
  const std::vector<double> moved = Pose(11);
  const vtkIdType trimmed = LowerPolys();
  // Without these two checks a step that changed nothing would let the comparisons after undo and
  // redo pass for no reason.
  ASSERT_NE(moved, before);
  ASSERT_NE(trimmed, untrimmed);

  // The move block goes first: its tooth moves are announced while the jaw
  // is still as it was before the click.
  watcher_->polysAtMove.clear();
  bar_->UndoButton()->click();
  EXPECT_EQ(Pose(11), before);
  EXPECT_EQ(LowerPolys(), untrimmed);
  ASSERT_FALSE(watcher_->polysAtMove.empty());
  EXPECT_EQ(watcher_->polysAtMove.front(), trimmed);
  // Emptied between the clicks, so that front() below belongs to the redo and not to the undo.
  watcher_->polysAtMove.clear();
  bar_->RedoButton()->click();
  EXPECT_EQ(Pose(11), moved);
  EXPECT_EQ(LowerPolys(), trimmed);
  ASSERT_FALSE(watcher_->polysAtMove.empty());
  // On redo the first tooth move is heard with the jaw still at 96 triangles, so the move block
  // goes first in this direction as well.
  EXPECT_EQ(watcher_->polysAtMove.front(), untrimmed);
}

TEST_F(UndoBarTest, ClosedBlocksAreLeftAlone) {
  MoveAndTrim();
  const std::vector<double> moved = Pose(11);
  const vtkIdType trimmed = LowerPolys();
  // Closed after the steps are made, so both blocks have something to undo and the clicks could do
  // harm if they still reached them.
  blocks_.CloseFunctionBlock(FB_MOVE_TOOTH);
  blocks_.CloseFunctionBlock(FB_REPAIR_MODEL);
  bar_->UndoButton()->click();
  bar_->RedoButton()->click();
  // Ending on an undo matters: an undo and a redo alone would cancel out and hide that the clicks
  // had acted.
  bar_->UndoButton()->click();
  EXPECT_EQ(Pose(11), moved);
  EXPECT_EQ(LowerPolys(), trimmed);
  // Only the trimming step open: only the jaw goes back.
  blocks_.OpenFunctionBlcok(FB_REPAIR_MODEL);
  Lower()->SetArchPolyData(Sphere(16));
  repair_->PushModelInfoToStack();
  bar_->UndoButton()->click();
  // One click goes from 448 back to 240 triangles and not to 96, so a single step is undone. The
  // tooth keeps its place because its block is still closed.
  EXPECT_EQ(LowerPolys(), trimmed);
  EXPECT_EQ(Pose(11), moved);
}

// Counts the calls in place of doing the recovery. The base method is not called, so the click can
// be tested on a manager without any case data.
class RecordingSaveFinalStateFB : public SaveFinalStateFB {
 public:
  void RecoveryInitialEnvironmentState() override { ++recoveries; }
  int recoveries = 0;
};

TEST(UndoBarInitializeButton, SitsBetweenRedoAndSettingOnlyWhileShown) {
  FunctionBlockManager blocks;
  auto* finalState = new RecordingSaveFinalStateFB;
  blocks.RegisterGenerator(finalState);
  UndoAndRedoWidget bar(nullptr, &blocks);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  EXPECT_TRUE(bar.SettingButton()->isHidden());
  const int narrow = 56 + 16 + 56;  // undo and redo alone
  // A layout answers -1 for a widget it does not hold, so the button is absent from the bar, not
  // merely hidden in it.
  EXPECT_EQ(bar.Layout()->indexOf(bar.InitializeButton()), -1);

  bar.SetInitializeButtonVisible(true);
  EXPECT_EQ(bar.Layout()->indexOf(bar.RedoButton()), 1);
  EXPECT_EQ(bar.Layout()->indexOf(bar.InitializeButton()), 2);
  EXPECT_EQ(bar.Layout()->indexOf(bar.SettingButton()), 3);
  EXPECT_TRUE(bar.IsInitializeButtonVisible());
  // 56 + 16 + 56 is 128, and the button adds 16 of spacing and its own 140, giving 284. The
  // setting button is in the layout but hidden, so it adds neither width nor spacing.
  EXPECT_EQ(bar.width(), narrow + 16 + 140);
  // QRect::right() is the last pixel inside the rectangle, hence the + 1 to reach the first one
  // past it before the 16 px of spacing.
  EXPECT_EQ(bar.InitializeButton()->x(), bar.RedoButton()->geometry().right() + 1 + 16);
  bar.SetInitializeButtonVisible(true);  // twice: still one place in the bar
  EXPECT_EQ(bar.Layout()->count(), 4);

  QTest::mouseClick(bar.InitializeButton(), Qt::LeftButton);
  EXPECT_EQ(finalState->recoveries, 1);

  bar.SetInitializeButtonVisible(false);
  EXPECT_EQ(bar.Layout()->indexOf(bar.InitializeButton()), -1);
  EXPECT_FALSE(bar.IsInitializeButtonVisible());
  EXPECT_EQ(bar.width(), narrow);
}

TEST(UndoBarInitializeButton, ScreenshotsOfTheBarWithTheButton) {
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    FunctionBlockManager blocks;
    QWidget backdrop;  // the bar floats over the light 3-D view
    backdrop.setObjectName("backdrop");
    backdrop.setStyleSheet("#backdrop{background:rgb(222,226,230);}");
    // The backdrop owns the bar and deletes it. The manager is declared before the backdrop and so
    // outlives the bar that points to it.
    auto* bar = new UndoAndRedoWidget(&backdrop, &blocks);
    bar->SetInitializeButtonVisible(true);
    bar->move(10, 10);
    backdrop.resize(bar->width() + 20, bar->height() + 20);
    EXPECT_EQ(bar->InitializeButton()->text(), language ? "initialize" : "初始化");
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    const QImage shot(SaveScreenshot(backdrop, QString("undo_bar_") + (language ? "en" : "cn")));
    // The bar sits at (10, 10) on the backdrop and the saved picture has 20 px around the widget,
    // which makes 30. The card's test below needs 20 alone for the same reason.
    const QPoint offset(30, 30);
    auto at = [&](QWidget* button, int x, int y) { return shot.pixelColor(offset + button->pos() + QPoint(x, y)); };
    // Two equal dark chips, the view between them, and the initialize
    // button's fill (alpha 170 over the view) with its white text and icon.
    EXPECT_EQ(at(bar->UndoButton(), 4, 20), at(bar->RedoButton(), 4, 20));
    EXPECT_LT(at(bar->UndoButton(), 4, 20).red(), 120);
    // x = -8 lies in the middle of the 16 px gap to the left of the redo button, where the
    // backdrop has to show through unchanged.
    EXPECT_EQ(at(bar->RedoButton(), -8, 20), QColor(222, 226, 230));
    // (52 * 170 + 222 * 85) / 255 is 27710 / 255, cut to 108. The tolerance of 2 leaves room for
    // rounding in the painting.
    const int expectedRed = (52 * 170 + 222 * (255 - 170)) / 255;
    EXPECT_NEAR(at(bar->InitializeButton(), 8, 4).red(), expectedRed, 2);
    int white = 0;
    // Scans one row across the 140 px button. The fill has a red value near 108, so pixels above
    // 200 belong to the white text or icon.
    for (int x = 10; x < 140; ++x)
      if (at(bar->InitializeButton(), x, 20).red() > 200) ++white;
    EXPECT_GT(white, 5);
  }
  IniSetting::SetLanguage(1);
}

class PatientCardTest : public ::testing::Test {
 protected:
  // The language and the patient name are shared by the whole process. Resetting them here also
  // covers a test that stops early at an ASSERT.
  void TearDown() override {
    IniSetting::SetLanguage(1);
    CurrentCaseStore::GetInstance().SetPatientName(QString());
  }
};

TEST_F(PatientCardTest, LongNamesAreElidedAndWholeInTheToolTip) {
  PatientInfoWidget card;
  QLabel* label = card.NameLabel();
  EXPECT_EQ(label->font().pixelSize(), 22);
  struct Case {
    QString name;
    bool elided;
  };
  // Names with markup count with their tags as plain text: "<i>Li</i>" still fits, while the
  // longer one with <b> has to be cut. The null name checks that an empty card is neither cut nor
  // given a dangling ellipsis.
  const Case cases[] = {{"Li Wei", false},
                        {"Alexandrina Konstantinopoulou-Vasquez", true},
                        {"Zhou <b>Ming</b> & co", true},
                        {"<i>Li</i>", false},
                        {QString(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    CurrentCaseStore::GetInstance().SetPatientName(c.name);
    card.UpdatePatientInfo();
    EXPECT_EQ(label->text().endsWith(QChar(0x2026)), c.elided);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), 180);
    if (!c.elided) EXPECT_EQ(label->text(), c.name);
    // The label shows its text as written: markup takes its own room.
    EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(label->text()));
    // Rich text at 14 px that shows the name as written, markup included.
    QTextDocument tip;
    tip.setHtml(label->toolTip());
    // Parsing the tooltip back to plain text proves the escaping: a name put in raw would lose its
    // <b> or <i> tags here.
    EXPECT_EQ(tip.toPlainText(), c.name);
    EXPECT_TRUE(label->toolTip().startsWith("<font style='font-size:14px'>"));
  }
}

TEST_F(PatientCardTest, ButtonTextsFollowTheLanguageSetting) {
  struct Case {
    int language;
    const char* photo;
    const char* report;
  };
  const Case cases[] = {{1, "patient photo", "plan report"}, {0, "患者照片", "方案报告"}, {-1, "患者照片", "方案报告"}};
  for (const Case& c : cases) {
    IniSetting::SetLanguage(c.language);  // a stored -1 is read back as unset
    // A new card is built for each language, after the setting is stored, so the texts are checked
    // as they come out of construction.
    PatientInfoWidget card;
    EXPECT_EQ(card.PhotoButton()->text(), QString::fromUtf8(c.photo)) << c.language;
    EXPECT_EQ(card.ReportButton()->text(), QString::fromUtf8(c.report)) << c.language;
  }
}

TEST_F(PatientCardTest, ButtonsPlaceTheirWindowsAndCloseSubWindowsClosesBoth) {
  CurrentCaseStore::GetInstance().SetCaseId("C100");
  PatientInfoWidget card;
  card.show();
  QTest::mouseClick(card.PhotoButton(), Qt::LeftButton);
  EXPECT_TRUE(card.PhotoWindow()->isVisible());
  EXPECT_EQ(card.PhotoWindow()->size(), QSize(910, 700));
  EXPECT_EQ(card.PhotoWindow()->pos(), QPoint(80, 90));
  // The photo button must not bring up the report window as well. The two windows share the
  // position (80, 90), so a stray one would overlap the other.
  EXPECT_FALSE(card.ReportWindow()->isVisible());
  QTest::mouseClick(card.ReportButton(), Qt::LeftButton);
  EXPECT_TRUE(card.ReportWindow()->isVisible());
  EXPECT_EQ(card.ReportWindow()->size(), QSize(890, 640));
  EXPECT_EQ(card.ReportWindow()->pos(), QPoint(80, 90));
  card.CloseSubWindows();
  EXPECT_FALSE(card.PhotoWindow()->isVisible());
  EXPECT_FALSE(card.ReportWindow()->isVisible());
  // The fixture's teardown does not reset the case id, so the test does it. The checks above are
  // EXPECTs and do not return early, so this line is reached.
  CurrentCaseStore::GetInstance().SetCaseId(QString());
}

TEST_F(PatientCardTest, ScreenshotsOfTheCard) {
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    CurrentCaseStore::GetInstance().SetPatientName("Alexandrina Konstantinopoulou");
    PatientInfoWidget card;
    card.UpdatePatientInfo();
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    const QImage shot(SaveScreenshot(card, QString("patient_card_") + (language ? "en" : "cn")));
    const QPoint offset(20, 20);
    // The white card, the dark name on it, and the light buttons below.
    EXPECT_EQ(shot.pixelColor(offset + QPoint(12, card.height() / 2)), QColor(Qt::white));
    // The label may be nested, so its corner is mapped to the card first and then shifted by the
    // picture's margin.
    const QRect name(card.NameLabel()->mapTo(&card, QPoint()) + offset, card.NameLabel()->size());
    int dark = 0;
    for (int x = name.left(); x < name.right(); ++x)
      if (shot.pixelColor(x, name.center().y()).red() < 120) ++dark;
    EXPECT_GT(dark, 10);
    const QPoint button = card.PhotoButton()->mapTo(&card, QPoint(170, 4)) + offset;
    EXPECT_EQ(shot.pixelColor(button), QColor(247, 247, 247));
  }
}

}  // namespace
