// The tooth rows and the floating tooth-move window on the real tooth block.
#include <QSignalSpy>

#include <memory>

#include "design/AdjustMovementStepWidget.h"
#include "design/AdjustRotationWidget.h"
#include "design/AdjustTranslationWidget.h"
#include "design/ToothMoveWindow.h"
#include "design/tests/NumbersFixture.h"
#include "core/SingleToothMoveInfo.h"

namespace numbers_test {
namespace {

// The warning lines of the numeric panels written while it lives.
class NumbersWarnings {
 public:
  // Qt takes the message handler as a plain function pointer, so the lambda cannot capture this
  // object and reaches lines through the static s_lines. That allows one live instance at a time:
  // a second one would draw the first one's warnings to itself.
  NumbersWarnings() {
    s_lines = &lines;
    m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
      // Messages of other types or categories are dropped here, not handed on to m_previous.
      if (type == QtWarningMsg && QString(context.category) == "molvra.design.numbers") *s_lines << text;
    });
  }
  // The former handler is back before lines is destroyed, so no message is appended to a dead
  // list.
  ~NumbersWarnings() { qInstallMessageHandler(m_previous); }
  QStringList lines;

 private:
  static QStringList* s_lines;
  QtMessageHandler m_previous;
};
QStringList* NumbersWarnings::s_lines = nullptr;

class ToothRowsTest : public NumbersTest {
 protected:
  void SetUp() override {
    NumbersTest::SetUp();
    translation = std::make_unique<AdjustTranslationWidget>();
    rotation = std::make_unique<AdjustRotationWidget>();
  }
  // What the move-tooth panel does with a selection message.
  void Show(const SingleToothMoveInfo& info) {
    // Each widget gets its tooth before its numbers. The rows of translation match indexes 0, 1
    // and 2 of Numbers, while those of rotation run backwards: rows 0, 1 and 2 are indexes 5, 4
    // and 3.
    translation->SetCurrentTooth(info);
    translation->SetValues(info.mesioDistal, info.labialLingual, info.extrusionIntrusion);
    rotation->SetCurrentTooth(info);
    rotation->SetValues(info.rotation, info.torque, info.tip);
  }
  QList<AdjustButton*> Buttons() { return Children<AdjustButton>(translation.get()); }
  QLineEdit* Field(int row) { return Children<QLineEdit>(translation.get()).at(row); }
  MolvraSpinBox* Angle(int row) { return Children<MolvraSpinBox>(rotation.get()).at(row); }

  std::unique_ptr<AdjustTranslationWidget> translation;
  std::unique_ptr<AdjustRotationWidget> rotation;
};

TEST_F(ToothRowsTest, FillingAndClearingTheRowsMovesNothing) {
  Select(11);
  const SingleToothMoveInfo info = move->CalculateToothMoveInfo(FDIToToothID(11), false);
  const std::vector<double> before = Poses();
  Show(info);
  // These numbers would show up in the poses if a fill by SetValues were treated like typed text.
  translation->SetValues("1.5", "2", "-3");
  rotation->SetValues("10", "-4", "7");
  translation->ClearValues();
  rotation->ClearValues();
  // Compared without a tolerance, so even a tiny move fails.
  EXPECT_EQ(Poses(), before);
  EXPECT_EQ(translation->CurrentTooth(), 0);
  EXPECT_EQ(rotation->CurrentTooth(), 11);  // the angle rows keep their tooth
  for (int row = 0; row < 3; ++row) {
    EXPECT_TRUE(Field(row)->text().isEmpty());
    EXPECT_TRUE(Angle(row)->Text().isEmpty());
  }
}

TEST_F(ToothRowsTest, StepButtonsAndTargetFieldsMoveTheSelectedTooth) {
  Select(11);
  Show(move->CalculateToothMoveInfo(FDIToToothID(11), false));
  struct Row {
    int button;         // -1: a field
    int field;          // the field's row
    const char* typed;  // the field's text
    int axis;           // the number that changes
    double change;      // by a button
    double total;       // by a field
  };
  // The buttons come in pairs, one pair per axis: the even one adds 0.10 and the odd one after it
  // takes 0.10 off. A field sets the total instead, so typing 1.5 gives 1.5 whatever the buttons
  // did before.
  const Row rows[] = {
      {0, -1, "", 0, 0.10, 0},   {1, -1, "", 0, -0.10, 0},  {2, -1, "", 1, 0.10, 0},
      {3, -1, "", 1, -0.10, 0},  {4, -1, "", 2, 0.10, 0},   {5, -1, "", 2, -0.10, 0},
      {-1, 0, "1.5", 0, 0, 1.5}, {-1, 1, "0.8", 1, 0, 0.8}, {-1, 2, "-0.3", 2, 0, -0.3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "button " << row.button << " field " << row.field);
    // Read afresh for each row, because the moves stay in place over the loop and the other five
    // numbers must keep what earlier rows left.
    const std::vector<double> before = Numbers(11);
    if (row.button >= 0)
      Buttons().at(row.button)->click();
    else
      Enter(Field(row.field), row.typed);
    const std::vector<double> after = Numbers(11);
    for (int k = 0; k < 6; ++k) {
      // For button 2 with a number of 0.3 on axis 1, index 1 must become 0.4 and the other indexes
      // must stay. For a field the old number plays no part.
      const double wanted = k != row.axis ? before[k] : row.button >= 0 ? before[k] + row.change : row.total;
      EXPECT_NEAR(after[k], wanted, 1e-6) << k;
    }
  }
}

TEST_F(ToothRowsTest, TextWithoutANumberMovesNothingAndStaysInTheField) {
  Select(11);
  Show(move->CalculateToothMoveInfo(FDIToToothID(11), false));
  const std::vector<double> before = Poses();
  // Letters, nothing at all, and a number too large for a double.
  for (const char* typed : {"abc", "", "1e999"}) {
    SCOPED_TRACE(typed);
    for (int row = 0; row < 3; ++row) {
      // A new recorder for each edit, so the count of one line below belongs to that edit alone.
      NumbersWarnings warnings;
      EXPECT_NO_THROW(Enter(Field(row), typed));
      EXPECT_EQ(Field(row)->text(), typed);
      // The row's slot ran with the text, and the block refused it: one line, no box.
      ASSERT_EQ(warnings.lines.size(), 1);
      // The warning quotes the typed text. For the empty text this looks for two quote marks side
      // by side.
      EXPECT_TRUE(warnings.lines[0].contains(QString("\"%1\"").arg(typed))) << warnings.lines[0].toStdString();
    }
  }
  EXPECT_EQ(Poses(), before);
}

TEST_F(ToothRowsTest, AngleRowsSetOneAngleAndKeepTheOthers) {
  Select(11);
  Show(move->CalculateToothMoveInfo(FDIToToothID(11), false));
  struct Row {
    int row;
    const char* typed;
    int angle;  // index in Numbers
    double value;
  };
  // The rows build on each other: once row 0 has set index 5 to 5.0, the edits of rows 1 and 2
  // must leave it there.
  for (const Row& row : {Row{0, "5", 5, 5.0}, Row{1, "-3", 4, -3.0}, Row{2, "2", 3, 2.0}}) {
    SCOPED_TRACE(row.typed);
    const std::vector<double> before = Numbers(11);
    Enter(Angle(row.row), row.typed);
    const std::vector<double> after = Numbers(11);
    for (int k = 3; k < 6; ++k) EXPECT_NEAR(after[k], k == row.angle ? row.value : before[k], 0.01) << k;
  }
}

TEST_F(ToothRowsTest, WithoutASelectionNothingMoves) {
  Select(11);
  Show(move->CalculateToothMoveInfo(FDIToToothID(11), false));
  Select(11);  // the second click deselects
  translation->ClearValues();
  // Unlike translation, rotation still names tooth 11 after this, so the angle edits below must be
  // stopped by the missing selection and not by a missing tooth.
  rotation->ClearValues();
  const std::vector<double> before = Poses();
  for (AdjustButton* button : Buttons()) button->click();
  Enter(Field(0), "1");
  Enter(Angle(0), "5");
  Up(Angle(1));
  EXPECT_EQ(translation->CurrentTooth(), 0);
  EXPECT_EQ(Poses(), before);
}

class StepRowsTest : public ToothRowsTest {
 protected:
  void SetUp() override {
    ToothRowsTest::SetUp();
    steps = std::make_unique<AdjustMovementStepWidget>();
    // A new rotation step has to reach the angle boxes through this signal, because they step by a
    // value of their own. The translation step needs no such link here: the step buttons follow it
    // without one.
    QObject::connect(steps.get(), &AdjustMovementStepWidget::triggerSpingStepChange, rotation.get(),
                     &AdjustRotationWidget::onSpingStepChange);
  }
  MolvraSpinBox* Step(int row) { return Children<MolvraSpinBox>(steps.get()).at(row); }
  std::unique_ptr<AdjustMovementStepWidget> steps;
};

TEST_F(StepRowsTest, ShowTheBlocksStepsAndStopAtTheirLowerBounds) {
  std::string spining, translate, transparency;
  move->GetToothMoveStep(spining, translate, transparency);
  EXPECT_EQ(Step(0)->Text().toStdString(), spining);
  EXPECT_EQ(Step(1)->Text().toStdString(), translate);
  EXPECT_EQ(Step(2)->Text().toStdString(), transparency);
  EXPECT_TRUE(Step(2)->isHidden());
  // The six decimals do not fit: the field shows them from the first digit.
  EXPECT_EQ(Step(0)->findChild<QLineEdit*>("Input")->cursorPosition(), 0);
  // The fields first show the block's strings in full. After a press they are rewritten with two
  // decimals, while the block still answers with six: 1.00 against 1.000000.
  Down(Step(0));
  Down(Step(1));
  EXPECT_EQ(Step(0)->Text(), "1.00");
  EXPECT_EQ(Step(1)->Text(), "0.10");
  move->GetToothMoveStep(spining, translate, transparency);
  EXPECT_EQ(spining, "1.000000");
  EXPECT_EQ(translate, "0.100000");
}

TEST_F(StepRowsTest, ARotationStepOfFiveDrivesTheArrowsAndTheKeys) {
  ToothMoveWindow floating;
  Select(11);
  Show(move->CalculateToothMoveInfo(FDIToToothID(11), false));
  // The typed step goes two ways: to the block, which is read back below, and through the
  // fixture's connection to the angle boxes.
  Enter(Step(0), "5");
  std::string spining, translate, transparency;
  move->GetToothMoveStep(spining, translate, transparency);
  EXPECT_EQ(spining, "5.000000");

  std::vector<double> before = Numbers(11);
  // One press from 0 must land on 5.00 in the box, and the tooth's angle must grow by the same 5
  // degrees.
  Up(Angle(0));
  EXPECT_EQ(Angle(0)->Text(), "5.00");
  EXPECT_NEAR(Numbers(11)[5], before[5] + 5.0, 0.01);

  // An arrow key in the 3-D view turns the tooth by the step about one axis.
  before = Numbers(11);
  // The interactor is given the key state by hand, since KeyPress takes no arguments.
  interactor->SetControlKey(0);
  interactor->SetKeySym("Left");
  manager->KeyPress();  // as the main window passes the view's key presses on
  const std::vector<double> after = Numbers(11);
  double turned = 0;
  // The largest change among the three angles stands for the turn, so the test does not depend on
  // which of them the key drives.
  for (int k = 3; k < 6; ++k) turned = std::max(turned, std::abs(after[k] - before[k]));
  EXPECT_NEAR(turned, 5.0, 0.05);

  // The floating window's boxes keep their own step of 1.
  MolvraSpinBox* extrusion = Children<MolvraSpinBox>(&floating).at(0);
  // Starting from 0 makes the result equal to the step: 1.00 for the window's own, 5.00 if it had
  // taken over the new one.
  extrusion->SetText("0");
  Up(extrusion);
  EXPECT_EQ(extrusion->Text(), "1.00");
}

TEST_F(StepRowsTest, ATranslationStepMovesTheStepButtonsByIt) {
  Select(11);
  Show(move->CalculateToothMoveInfo(FDIToToothID(11), false));
  Enter(Step(1), "0.5");
  const double before = Numbers(11)[2];
  // Button 4 raises index 2, by the typed 0.5 and no longer by 0.10.
  Buttons().at(4)->click();
  EXPECT_NEAR(Numbers(11)[2], before + 0.5, 1e-6);
}

// ---------------------------------------------------------------- floating window

TEST_F(NumbersTest, FloatingWindowFollowsSelectionsAndKeepsThemThroughADeselection) {
  // Built before the selection, because the window fills itself from the selection message;
  // nothing calls Show here.
  ToothMoveWindow floating;
  const QList<MolvraSpinBox*> boxes = Children<MolvraSpinBox>(&floating);
  ASSERT_EQ(boxes.size(), 6);
  Select(11);
  const SingleToothMoveInfo info = move->CalculateToothMoveInfo(FDIToToothID(11), false);
  EXPECT_EQ(floating.CurrentTooth(), 11);
  // The window's order differs from the panel's: extrusion comes first and the mesio-distal number
  // third, and tip stands before torque.
  const std::string shown[6] = {info.extrusionIntrusion, info.labialLingual, info.mesioDistal,
                                info.rotation,           info.tip,           info.torque};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(boxes[k]->Text().toStdString(), shown[k]) << k;

  struct Row {
    int box;
    const char* typed;
    int number;  // index in Numbers
    double value;
    double tolerance;
  };
  // The number column undoes the window's order. Box 0 is index 2 of Numbers and box 3 is index 5,
  // so typing 4 into box 3 must set index 5 to 4 and leave the rest.
  const Row rows[] = {{0, "0.7", 2, 0.7, 1e-6}, {1, "-0.4", 1, -0.4, 1e-6}, {2, "1.2", 0, 1.2, 1e-6},
                      {3, "4", 5, 4.0, 0.01},   {4, "-2", 3, -2.0, 0.01},   {5, "3", 4, 3.0, 0.01}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    const std::vector<double> before = Numbers(11);
    Enter(boxes[row.box], row.typed);
    const std::vector<double> after = Numbers(11);
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(after[k], k == row.number ? row.value : before[k], k < 3 ? 1e-6 : 0.01) << k;
  }

  // Taken after the edits, so the deselection has to keep the typed values and not those of the
  // first message.
  QStringList texts;
  for (MolvraSpinBox* box : boxes) texts << box->Text();
  Select(11);  // deselects: message 0 without a record
  EXPECT_EQ(floating.CurrentTooth(), 11);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(boxes[k]->Text(), texts[k]) << k;
  // With nothing selected a typed value moves nothing.
  const std::vector<double> before = Poses();
  // The window still names tooth 11 at this point, so its own tooth number is not enough to move
  // anything.
  Enter(boxes[2], "2");
  EXPECT_EQ(Poses(), before);
}

TEST_F(NumbersTest, FloatingWindowIgnoresOtherMessagesAndBadNumbers) {
  ToothMoveWindow floating;
  const QList<MolvraSpinBox*> boxes = Children<MolvraSpinBox>(&floating);
  SingleToothMoveInfo other;
  // A tooth and a value that would be visible at once if either message were taken for a
  // selection.
  other.toothNumber = 21;
  other.mesioDistal = "9.00";
  floating.Update(SC_TOOTH_MOVE_INFO_IN_PLAN, &other);
  floating.Update(SC_TEETH_MOVE_INFO, &other);
  EXPECT_EQ(floating.CurrentTooth(), 0);
  EXPECT_TRUE(boxes[2]->Text().isEmpty());
  Select(11);
  const std::vector<double> before = Poses();
  // Typed with tooth 11 selected, so it is the number, too large for a double, that has to be
  // refused.
  EXPECT_NO_THROW(Enter(boxes[2], "1e999"));
  EXPECT_EQ(Poses(), before);
}

}  // namespace
}  // namespace numbers_test
