// The move-tooth panel on the real tooth block: what a selection and a
// deselection show and switch, in both languages.
#include <QLabel>
#include <QSignalSpy>

#include <memory>

#include "design/tests/NumbersFixture.h"
#include "core/SingleToothMoveInfo.h"
#include "widgets/tests/WidgetTestUtil.h"
#include "wizard/MoveToothWidget.h"

namespace numbers_test {
namespace {

// Runs each test once per language, 1 for English and 0 for Chinese, with a fresh panel listening
// to the fixture's move block. Tests act through Select and the actions, then read the panel back
// through Selection and Fields.
class MoveToothPanelTest : public NumbersTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    NumbersTest::SetUp();
    // Set before the panel is built, so that texts made during construction are already in the
    // tested language.
    IniSetting::SetLanguage(GetParam());
    panel = std::make_unique<MoveToothWidget>();
  }
  void TearDown() override {
    // The panel goes first, while the blocks it works with still exist.
    panel.reset();
    NumbersTest::TearDown();
  }
  bool English() const { return GetParam() == 1; }
  QString Selection() { return panel->findChild<QLabel*>("txtSelectTooth")->text(); }
  // The translation fields, then the angle boxes (rotation, torque, tip).
  QStringList Fields() {
    QStringList texts;
    // The bare "Input" is left out, so only prefixed names such as FirstInput count. The result
    // has six texts in child order, which the comparisons with a record rely on.
    for (QLineEdit* field : Children<QLineEdit>(panel.get()))
      if (field->objectName().endsWith("Input") && field->objectName() != "Input") texts << field->text();
    const QList<MolvraSpinBox*> boxes = Children<MolvraSpinBox>(panel.get());
    for (int k = 0; k < 3; ++k) texts << boxes[k]->Text();
    return texts;
  }
  static QStringList Texts(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list << QString::fromStdString(text);
    return list;
  }

  std::unique_ptr<MoveToothWidget> panel;
};

TEST_P(MoveToothPanelTest, ASelectionFillsThePanelAndShowsIt) {
  QSignalSpy table(panel.get(), &MoveToothWidget::UpdateMovementTable);
  // A message sent here would add to the spy, so the count of exactly one after the selection also
  // proves that this call stayed silent.
  move->RotateToothWithInputAngle(0, TOOTH_MOVE_TIP, "0");  // nothing selected: no message
  Select(21);
  EXPECT_EQ(Selection(), English() ? "selected \"tooth 21\"" : QString::fromUtf8("已选中\"牙位21\""));
  // The expected texts come from the move block itself, so the test checks that the panel passes
  // the record on, not the numbers in it.
  const SingleToothMoveInfo info = move->CalculateToothMoveInfo(FDIToToothID(21), false);
  EXPECT_EQ(Fields(), Texts({info.mesioDistal, info.labialLingual, info.extrusionIntrusion, info.rotation, info.torque,
                             info.tip}));
  EXPECT_TRUE(Action(28)->isChecked());
  ASSERT_EQ(table.count(), 1);
  EXPECT_EQ(table.at(0).at(0).toInt(), 21);

  // The rows act on the tooth shown: a typed tip reaches tooth 21.
  const QList<MolvraSpinBox*> boxes = Children<MolvraSpinBox>(panel.get());
  // Box 2 is the tip, the third angle box. Reading the value back from the tooth's numbers shows
  // that the edit reached the block and not just the field.
  Enter(boxes[2], "2");
  EXPECT_NEAR(Numbers(21)[3], 2.0, 0.01);
}

TEST_P(MoveToothPanelTest, TheFloatingWindowOpensOnlyWithAIAlign) {
  struct Row {
    bool aiAlign;
    bool windowBefore;
    bool windowAfter;
  };
  // Without AI align the window keeps the state it had, so both states are tried.
  for (const Row& row : {Row{true, false, true}, Row{false, false, false}, Row{false, true, true}}) {
    SCOPED_TRACE(::testing::Message() << row.aiAlign << row.windowBefore);
    // Clears what the previous row left checked, so each row starts from its own two settings.
    ActionManager::GetInstance()->UncheckAll();
    Action(11)->setChecked(row.aiAlign);
    Action(31)->setChecked(row.windowBefore);
    Select(11);
    EXPECT_EQ(Action(31)->isChecked(), row.windowAfter);
    // AI align keeps the panel itself hidden: its action blocks the panel's.
    EXPECT_EQ(Action(28)->isChecked(), !row.aiAlign);
    // Selecting the same tooth twice toggles it. Without this call the next row's Select would
    // deselect the tooth instead.
    Select(11);  // deselect again
  }
}

TEST_P(MoveToothPanelTest, ADeselectionClearsThePanelAndHidesBothWindows) {
  Action(31)->setChecked(true);  // the floating window shown by hand
  Select(11);
  ASSERT_TRUE(Action(28)->isChecked());
  ASSERT_TRUE(Action(31)->isChecked());
  QStringList order;
  // Connected after the selection, so only the changes made by the deselection are recorded. The
  // list then proves the order, panel before floating window, and that each action toggled just
  // once.
  for (int id : {28, 31})
    QObject::connect(Action(id), &QAction::toggled, panel.get(),
                     [&order, id](bool on) { order << QString("%1 %2").arg(id).arg(on); });
  Select(11);
  EXPECT_EQ(Selection(), English() ? "selected" : QString::fromUtf8("已选中"));
  EXPECT_EQ(Fields(), (QStringList{"", "", "", "", "", ""}));
  EXPECT_EQ(order, (QStringList{"28 0", "31 0"}));
}

TEST_P(MoveToothPanelTest, OtherMessagesChangeNothing) {
  Select(11);
  const QString selection = Selection();
  const QStringList fields = Fields();
  QSignalSpy table(panel.get(), &MoveToothWidget::UpdateMovementTable);
  // Unchecked by hand, so that a message wrongly showing the panel again would be noticed.
  Action(28)->setChecked(false);
  // The tooth and the distance are chosen to differ from what is shown, so a record wrongly taken
  // over would alter the fields. The same messages are also sent with a null record, which the
  // panel has to survive.
  SingleToothMoveInfo other;
  other.toothNumber = 21;
  other.mesioDistal = "9.00";
  std::vector<SingleToothMoveInfo> teeth{other};
  panel->Update(SC_TOOTH_MOVE_INFO_IN_PLAN, &other);
  panel->Update(SC_TOOTH_MOVE_INFO_IN_PLAN, nullptr);
  panel->Update(SC_TEETH_MOVE_INFO, &teeth);
  EXPECT_EQ(Selection(), selection);
  EXPECT_EQ(Fields(), fields);
  EXPECT_FALSE(Action(28)->isChecked());
  EXPECT_EQ(table.count(), 0);
}

// The block still announces both selections after the panel is destroyed. A registration left
// behind would make it call a dead object; ending with no tooth selected shows that both calls ran
// through.
TEST_P(MoveToothPanelTest, APanelThatIsGoneIsNotTold) {
  panel.reset();
  Select(11);
  Select(11);
  EXPECT_EQ(move->GetSelectedToothId(), kNoTooth);
}

TEST_P(MoveToothPanelTest, Screenshot) {
  QWidget view;
  QPalette grey = view.palette();
  grey.setColor(QPalette::Window, QColor(120, 120, 120));
  view.setPalette(grey);
  view.setAutoFillBackground(true);
  MoveToothWidget* shown = panel.get();
  shown->setParent(&view);
  shown->setObjectName("mMoveToothWidget");  // as the main window names it
  Select(21);
  const QSize size = shown->size();
  view.resize(size + QSize(40, 40));
  shown->move(20, 20);
  view.show();
  shown->show();
  QApplication::processEvents();
  const QImage shot = QImage(SaveScreenshot(view, QString("move_tooth_panel_%1").arg(English() ? "en" : "zh")))
                          .convertToFormat(QImage::Format_RGB32);
  const QPoint offset(40, 40);
  auto at = [&](int x, int y) { return QColor(shot.pixel(offset.x() + x, offset.y() + y)); };
  // The view's grey shows through at the rounded left corners, while on the right the panel's own
  // colour reaches the corner.
  EXPECT_EQ(at(0, 0), QColor(120, 120, 120));  // rounded left corners
  EXPECT_EQ(at(0, size.height() - 1), QColor(120, 120, 120));
  EXPECT_EQ(at(size.width() - 1, 0), QColor("#343F48"));
  EXPECT_EQ(at(size.width() / 2, size.height() - 3), QColor("#343F48"));
  // Each field shows its record text in white.
  auto white = [&](QWidget* w) {
    // Maps the widget's area into the picture and stops at the first pixel lighter than 200 of
    // 255. QRect's bottom and right lie inside the rectangle, hence the inclusive loops.
    const QRect box(w->mapTo(shown, QPoint(0, 0)) + offset, w->size());
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        if (QColor(shot.pixel(x, y)).lightness() > 200) return true;
    return false;
  };
  EXPECT_TRUE(white(shown->findChild<QLabel*>("txtSelectTooth")));
  for (const char* name : {"FirstInput", "SecondInput", "ThirdInput"})
    EXPECT_TRUE(white(shown->findChild<QLineEdit*>(name))) << name;
  const QList<MolvraSpinBox*> boxes = Children<MolvraSpinBox>(shown);
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(white(boxes[k])) << k;  // the transparency row stays hidden
  EXPECT_FALSE(boxes[5]->isVisible());
  EXPECT_TRUE(shown->findChild<PlainTextEdit*>()->isVisible());
  // The view is a local and deletes its children when the test ends. Taking the panel out first
  // prevents a second deletion by the fixture's unique_ptr.
  shown->setParent(nullptr);  // the fixture deletes it
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MoveToothPanelTest, ::testing::Values(1, 0));

}  // namespace
}  // namespace numbers_test
