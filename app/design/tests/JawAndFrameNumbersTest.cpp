// The jaw-jump panel and the coordinate window on the real jaw and frame
// blocks, and the screenshots of the numeric panels in both languages.
#include <QLabel>

#include <memory>

#include "core/CMToLocalXFM.h"
#include "design/AdjustCoordinateSystemFramelessWidget.h"
#include "design/AdjustJawJumpWidget.h"
#include "design/AdjustRotationXYZWidget.h"
#include "design/AdjustTranslationXYZWidget.h"
#include "design/DesignPanelHost.h"
#include "design/tests/DesignHostWithAction.h"
#include "design/JawJumpWidget.h"
#include "design/ToothMoveFramelessWindow.h"
#include "design/ToothMoveWindow.h"
#include "design/tests/NumbersFixture.h"
#include "tests/PanelHostTestContext.h"
#include "widgets/tests/WidgetTestUtil.h"
#include "wizard/MoveToothWidget.h"

namespace numbers_test {
namespace {

// Records the jaw block's message 1 as the panel sees it.
class ArchInfoLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    // The message is copied into the log, so a test can compare with it after the notification has
    // returned. Other subjects' contents and a null payload are skipped.
    if (content == SC_ARCH_MOVE_INFO && payload) infos.push_back(*static_cast<ArchMoveInfo*>(payload));
  }
  std::vector<ArchMoveInfo> infos;
};

// The parameter is the language, 1 for English and 0 for Chinese. The panel and the log observe
// the same jaw block, so the tests take the texts expected in the three fields from the last
// logged message instead of working them out again.
class JawJumpTest : public NumbersTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    NumbersTest::SetUp();
    // The base SetUp switches the language to 1, so the parameter has to be set after it and
    // before the panel is built.
    IniSetting::SetLanguage(GetParam());
    panel = std::make_unique<JawJumpWidget>();
    // Both observers exist before the tool opens, so whatever the block sends while opening
    // reaches them too.
    jaw->AddObserver(&log);
    manager->OpenFunctionBlcok(FB_MOVE_ARCH);
  }
  void TearDown() override {
    // The block outlives the test, while the log is a member of it. Log and panel go before the
    // base TearDown closes the jaw tool, which clears the selection and would otherwise notify
    // them.
    jaw->RemoveObserver(&log);
    panel.reset();
    NumbersTest::TearDown();
  }
  QString Title() { return panel->findChild<QLabel*>("txtTitle")->text(); }
  QStringList Fields() {
    QStringList texts;
    for (const char* name : {"FirstInput", "SecondInput", "ThirdInput"})
      texts << panel->findChild<QLineEdit*>(name)->text();
    return texts;
  }
  // Gives a message's three texts in the order of Fields(), so the two lists compare directly.
  QStringList Shown(const ArchMoveInfo& info) {
    return {QString::fromStdString(info.first), QString::fromStdString(info.second),
            QString::fromStdString(info.third)};
  }
  vtkTransform* Jaw(ArchType arch) { return mouth->GetArchObject(arch)->GetArchTransform(); }
  CVector3d Position(ArchType arch) {
    double p[3];
    Jaw(arch)->GetPosition(p);
    return CVector3d(p[0], p[1], p[2]);
  }
  // The block's move axes: the mouth frame's, turned with the jaw.
  CVector3d MoveAxis(ArchType arch, int k) {
    // These axes serve only when the mouth has no transform. Otherwise all three are overwritten,
    // and the local frame hides the fixture's member of that name inside the if.
    CVector3d axes[3] = {CVector3d(1, 0, 0), CVector3d(0, 0, 1), CVector3d(0, -1, 0)};
    if (vtkSmartPointer<CMToLocalXFM> frame = mouth->GetMouthTransform()) {
      frame->GetLocalXAxis(axes[0]);
      frame->GetLocalYAxis(axes[1]);
      frame->GetLocalZAxis(axes[2]);
    }
    double out[3];
    // TransformVector applies the jaw's rotation but not its translation, so the result stays a
    // direction however far the jaw has moved. Normalising it lets callers multiply it by a
    // distance.
    Jaw(arch)->TransformVector(axes[k].Data(), out);
    return CVector3d(out).UnitVector();
  }
  bool English() const { return GetParam() == 1; }

  std::unique_ptr<JawJumpWidget> panel;
  ArchInfoLog log;
};

TEST_P(JawJumpTest, ShowsTheSelectedJawAndItsPosition) {
  EXPECT_EQ(Title(), English() ? "selected" : QString::fromUtf8("已选中"));
  // A double click on a tooth selects the whole jaw that carries it: 41 gives the lower jaw, and
  // 11 below switches to the upper one without closing the tool.
  DoubleClickTooth(41);
  ASSERT_EQ(jaw->GetSelectedArch(), kLowerArch);
  EXPECT_EQ(Title(), English() ? "selected \"mandibular\"" : QString::fromUtf8("已选中\"下颌\""));
  ASSERT_FALSE(log.infos.empty());
  EXPECT_EQ(Fields(), Shown(log.infos.back()));
  DoubleClickTooth(11);
  ASSERT_EQ(jaw->GetSelectedArch(), kUpperArch);
  EXPECT_EQ(Title(), English() ? "selected \"maxillary\"" : QString::fromUtf8("已选中\"上颌\""));
  EXPECT_EQ(Fields(), Shown(log.infos.back()));

  manager->CloseFunctionBlock(FB_MOVE_ARCH);  // closing the tool clears the selection
  EXPECT_EQ(Title(), English() ? "selected" : QString::fromUtf8("已选中"));
  // With no jaw selected the fields are empty, which differs from the "0.00" of a selected jaw
  // that has not moved.
  EXPECT_EQ(Fields(), (QStringList{"", "", ""}));
}

TEST_P(JawJumpTest, StepButtonsMoveTheJawAlongItsMoveAxes) {
  DoubleClickTooth(41);
  // The search starts at the row widget, not at the panel, and the size check guards the fixed
  // indices used in the loop.
  const QList<AdjustButton*> buttons = Children<AdjustButton>(panel->findChild<AdjustJawJumpWidget*>());
  ASSERT_EQ(buttons.size(), 6);
  // Row order: the move type each button sends, as axis and sign.
  const int types[6] = {ARCH_MOVE_X_NEGATIVE, ARCH_MOVE_X_POSITIVE, ARCH_MOVE_Y_POSITIVE,
                        ARCH_MOVE_Y_NEGATIVE, ARCH_MOVE_Z_NEGATIVE, ARCH_MOVE_Z_POSITIVE};
  for (int b = 0; b < 6; ++b) {
    SCOPED_TRACE(b);
    // The enum value is read as twice the axis plus a direction bit, even meaning forward. A value
    // of 5 gives axis 2 and sign -1, so a step of -0.1 along the third move axis. Renumbering the
    // enum would break this arithmetic.
    const CVector3d axis = MoveAxis(kLowerArch, types[b] / 2);
    const double sign = types[b] % 2 == 0 ? 1.0 : -1.0;
    // Steps add up over the six clicks, so each one is measured from the position just before it.
    const CVector3d before = Position(kLowerArch);
    buttons[b]->click();
    const CVector3d step = Position(kLowerArch) - before;
    // The length of the difference vector catches a wrong distance, a wrong direction and any
    // sideways drift in one check.
    EXPECT_NEAR((step - axis * (0.1 * sign)).Length(), 0.0, 1e-5);
    EXPECT_EQ(Fields(), Shown(log.infos.back()));
  }
}

TEST_P(JawJumpTest, TypedPositionsAndReset) {
  DoubleClickTooth(41);
  // Poses() covers all 32 tooth frames and both jaw transforms, so comparing two snapshots also
  // shows movement outside the selected jaw.
  const std::vector<double> start = Poses();
  QLineEdit* first = panel->findChild<QLineEdit*>("FirstInput");
  Enter(first, "2");
  EXPECT_EQ(Fields().at(0), "2.00");
  const std::vector<double> moved = Poses();
  EXPECT_NE(moved, start);
  // The field holds a position, not an increment: entering the same 2 again must leave every pose
  // exactly as it was.
  Enter(first, "2");
  EXPECT_EQ(Poses(), moved);
  // Text that is no number, and an empty field, must neither throw nor move anything, and the
  // field keeps what was typed.
  for (const char* typed : {"abc", ""}) {
    SCOPED_TRACE(typed);
    EXPECT_NO_THROW(Enter(first, typed));
    EXPECT_EQ(Poses(), moved);
    EXPECT_EQ(first->text(), typed);
  }
  panel->findChild<GrayTextButton*>()->click();
  // The comparison is exact, so the reset has to bring back the very same matrix values; undoing
  // the move by arithmetic could leave rounding behind.
  EXPECT_EQ(Poses(), start);
  EXPECT_EQ(Fields(), (QStringList{"0.00", "0.00", "0.00"}));
}

// Goes through all three ways to move a jaw, the step buttons, a typed value and the reset, while
// no double click has selected one.
TEST_P(JawJumpTest, WithoutASelectedJawNothingMoves) {
  const std::vector<double> start = Poses();
  for (AdjustButton* button : Children<AdjustButton>(panel.get())) button->click();
  Enter(panel->findChild<QLineEdit*>("FirstInput"), "3");
  panel->findChild<GrayTextButton*>()->click();
  EXPECT_EQ(Poses(), start);
}

// The default test names carry the index and not the value, so suffix /0 is the English run and /1
// the Chinese one.
INSTANTIATE_TEST_SUITE_P(BothLanguages, JawJumpTest, ::testing::Values(1, 0));

// ---------------------------------------------------------------- coordinate window

class CoordinateWindowTest : public NumbersTest {
 protected:
  // The window is built before its tool opens, and tooth 11 is then selected through the frame
  // block itself. The assertion stops a test here if that fails, since the checks below read tooth
  // 11's frame.
  void SetUp() override {
    NumbersTest::SetUp();
    coordinates = std::make_unique<AdjustCoordinateSystemFramelessWidget>();
    manager->OpenFunctionBlcok(FB_ADJUST_TOOTH_COORDINATE);
    ASSERT_EQ(frame->SelectSingleTooth(Tooth(11)->GetToothActor()), FDIToToothID(11));
  }
  void TearDown() override {
    // The window goes first, while the frame block and the case it works on are still there.
    coordinates.reset();
    NumbersTest::TearDown();
  }
  QList<AdjustButton*> Buttons(bool rotation) {
    // The cast gives both branches the common type QWidget*; two different widget pointer types
    // would not compile in one conditional expression. Either list runs X, Y, Z with minus before
    // plus, so index 5 is Z plus.
    QWidget* rows = rotation ? static_cast<QWidget*>(coordinates->findChild<AdjustRotationXYZWidget*>())
                             : coordinates->findChild<AdjustTranslationXYZWidget*>();
    return Children<AdjustButton>(rows);
  }
  CVector3d Axis(int k) {
    // The frame is brought up to date before its axes are read, so that a click made just before
    // is included.
    Frame(11)->UpdateTransform();
    const CVector3d axes[3] = {Frame(11)->GetAxis1(), Frame(11)->GetAxis2(), Frame(11)->GetAxis3()};
    return axes[k].UnitVector();
  }

  std::unique_ptr<AdjustCoordinateSystemFramelessWidget> coordinates;
};

// Rounding can push the dot product of two unit vectors slightly past 1, where acos returns NaN,
// hence the clamp. The angle is unsigned, from 0 to 180, so callers check the sense of a turn with
// a cross product.
double Degrees(const CVector3d& a, const CVector3d& b) {
  return std::acos(std::max(-1.0, std::min(1.0, a.UnitVector().Dot(b.UnitVector())))) * 180.0 / M_PI;
}

TEST_F(CoordinateWindowTest, ThreeZStepsShiftTheFrameAndOneTurnsIt) {
  const CVector3d z = Axis(2);
  const CVector3d start = Origin(11);
  // Three clicks on Z plus at 0.1 each make 0.3 along the axis read beforehand; one axis serves
  // for all three because shifting does not turn the frame.
  for (int k = 0; k < 3; ++k) Buttons(false).at(5)->click();
  EXPECT_NEAR((Origin(11) - (start + z * 0.3)).Length(), 0.0, 1e-9);

  const CVector3d x = Axis(0);
  Buttons(true).at(5)->click();
  // A turn about Z leaves Z itself in place, so the 10 degrees can only be seen on another axis,
  // here X.
  EXPECT_NEAR(Degrees(Axis(2), z), 0.0, 1e-6);
  EXPECT_NEAR(Degrees(Axis(0), x), 10.0, 1e-6);
  EXPECT_GT(x.CrossVector(Axis(0)).Dot(z), 0.0);  // counter-clockwise about +Z
}

TEST_F(CoordinateWindowTest, EveryButtonStepsAlongOrAboutItsAxis) {
  for (bool rotation : {false, true}) {
    for (int b = 0; b < 6; ++b) {
      SCOPED_TRACE(::testing::Message() << (rotation ? "rotation " : "translation ") << b);
      // Buttons come in pairs per axis: b = 3 gives axis 1 and sign +1, the Y plus button.
      const int axis = b / 2;
      const double sign = b % 2 == 0 ? -1.0 : 1.0;  // left is minus
      const CVector3d about = Axis(axis);
      // The next axis in cyclic order is perpendicular to the turning axis and so swings by the
      // full angle; for Z it wraps round to X.
      const CVector3d other = Axis((axis + 1) % 3);
      const CVector3d start = Origin(11);
      Buttons(rotation).at(b)->click();
      if (!rotation) {
        EXPECT_NEAR((Origin(11) - (start + about * (0.1 * sign))).Length(), 0.0, 1e-9);
        continue;
      }
      EXPECT_NEAR((Origin(11) - start).Length(), 0.0, 1e-9);
      EXPECT_NEAR(Degrees(Axis(axis), about), 0.0, 1e-6);
      EXPECT_NEAR(Degrees(Axis((axis + 1) % 3), other), 10.0, 1e-6);
      // The old axis crossed with the new one points along the turning axis for a positive turn
      // and against it for a negative one. Multiplying by the sign makes both cases positive.
      EXPECT_GT(other.CrossVector(Axis((axis + 1) % 3)).Dot(about) * sign, 0.0);
    }
  }
}

TEST_F(CoordinateWindowTest, TheTitleBarsCloseSwitchesTheToolOff) {
  DesignHostWithAction fixture(17);
  DesignPanelHost& host = fixture.host;
  Action(17)->setChecked(true);
  ASSERT_TRUE(manager->IsOpenFunctionBlcok(FB_ADJUST_TOOTH_COORDINATE));
  // The close button has to uncheck the action as well as close the tool, otherwise the two would
  // disagree about whether it is on.
  coordinates->findChild<QPushButton*>("BtnClose")->click();
  EXPECT_FALSE(Action(17)->isChecked());
  EXPECT_FALSE(manager->IsOpenFunctionBlcok(FB_ADJUST_TOOTH_COORDINATE));
  // The action manager lives on after this test, so its connections to the host are cut before the
  // fixture goes out of scope and before TearDown unchecks the actions.
  QObject::disconnect(ActionManager::GetInstance(), &ActionManager::ToggleAction, &host, nullptr);
}

TEST_F(CoordinateWindowTest, ButtonTextsAreTheSameInBothLanguages) {
  QStringList texts[2];
  for (int language : {0, 1}) {
    IniSetting::SetLanguage(language);
    // A new window is built after each language switch, so its texts are set up under that
    // language; the language value doubles as the array index.
    AdjustCoordinateSystemFramelessWidget other;
    for (AdjustButton* button : Children<AdjustButton>(&other)) texts[language] << button->text();
  }
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(texts[1],
            (QStringList{"X -", "X +", "Y -", "Y +", "Z -", "Z +", "X -", "X +", "Y -", "Y +", "Z -", "Z +"}));
}

// ---------------------------------------------------------------- observers that are gone

TEST_F(NumbersTest, PanelsThatAreGoneAreNotTold) {
  { ToothMoveWindow gone; }
  { JawJumpWidget gone; }
  { ToothMoveFramelessWindow gone; }
  // Each call from here on makes a block notify its observers. A destroyed panel that had stayed
  // registered would be called through a dangling pointer.
  Select(11);  // message 0
  Select(11);
  manager->OpenFunctionBlcok(FB_MOVE_ARCH);
  DoubleClickTooth(41);  // message 1
  jaw->Reset();
  EXPECT_EQ(jaw->GetSelectedArch(), kLowerArch);
}

// The program's one floating window: built once, without a parent, hidden
// until its action shows it, and following the tooth block from the start.
TEST_F(NumbersTest, FloatingWindowIsOneForTheProcess) {
  ToothMoveFramelessWindow* window = ToothMoveFramelessWindow::GetInstance();
  EXPECT_EQ(ToothMoveFramelessWindow::GetInstance(), window);
  EXPECT_EQ(window->parentWidget(), nullptr);
  EXPECT_TRUE(window->isHidden());
  // The window is still hidden here, yet its content must already follow the selection.
  Select(11);
  EXPECT_EQ(window->Content()->CurrentTooth(), 11);
  Action(31)->setChecked(true);
  window->findChild<QPushButton*>("BtnClose")->click();
  EXPECT_FALSE(Action(31)->isChecked());
}

// With AI align on, a selection opens the floating window through its action,
// placed by the design host's handler, and a deselection closes it again.
TEST_F(NumbersTest, ASelectionUnderAIAlignShowsTheFloatingWindowBesideThePanels) {
  DesignHostWithAction fixture(31);
  DesignPanelHost& host = fixture.host;
  MoveToothWidget panel;
  Action(11)->setChecked(true);
  Select(11);
  ToothMoveFramelessWindow* window = ToothMoveFramelessWindow::GetInstance();
  EXPECT_TRUE(window->isVisible());
  // The expected place depends on the window's own size: at 160 by 372 it would be x = 1000 - 160
  // - 500 = 340 and y = (700 - 372) / 2 = 164.
  EXPECT_EQ(window->pos(), QPoint(1000 - window->width() - 500, (700 - window->height()) / 2));
  EXPECT_EQ(window->Content()->CurrentTooth(), 11);
  // Selecting the tooth that is already selected deselects it.
  Select(11);
  EXPECT_FALSE(window->isVisible());
  QObject::disconnect(ActionManager::GetInstance(), &ActionManager::ToggleAction, &host, nullptr);
}

// ---------------------------------------------------------------- screenshots

class NumbersScreenshotTest : public NumbersTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    NumbersTest::SetUp();
    IniSetting::SetLanguage(GetParam());
  }
  // The language suffix keeps the two runs from overwriting each other's picture, as in
  // "jaw_jump_panel_en".
  QString Name(const char* panel) const { return QString("%1_%2").arg(panel, GetParam() == 1 ? "en" : "zh"); }
  // The picture as saved (a grey margin of 20 around the window).
  static QImage Saved(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }
  // Whether a box of the picture holds text of the colour (nearly white).
  static bool HasWhiteText(const QImage& image, const QRect& box) {
    // QRect's bottom() and right() are the last pixels inside the box, so the loops include them,
    // and a box of height 1 scans exactly one row.
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        if (QColor(image.pixel(x, y)).lightness() > 200) return true;
    return false;
  }
};

const QColor kBackdrop(120, 120, 120);

TEST_P(NumbersScreenshotTest, FloatingToothMoveWindow) {
  ToothMoveFramelessWindow window;
  window.show();
  Select(11);
  QApplication::processEvents();
  // The size may grow beyond 160 by 372 where the texts of a language need more room, so the
  // minimum size hint takes part in the expectation.
  EXPECT_EQ(window.size(), QSize(160, 372).expandedTo(window.minimumSizeHint()));
  EXPECT_EQ(window.mask().boundingRect(), window.rect());
  const QImage shot = Saved(SaveScreenshot(window, Name("tooth_move_window")));
  // Window pixel (0, 0) lies at (20, 20) in the picture because of the margin; every sample below
  // adds the same 20.
  EXPECT_EQ(QColor(shot.pixel(20, 20)), kBackdrop);  // the rounded corner is cut
  EXPECT_EQ(QColor(shot.pixel(20 + window.width() - 1, 20 + window.height() - 1)), kBackdrop);
  EXPECT_EQ(QColor(shot.pixel(20 + 80, 20 + 20)), QColor("#2A3843"));  // the dark title bar
  EXPECT_EQ(QColor(shot.pixel(20 + 150, 20 + 200)), QColor("#2A3843"));
  EXPECT_TRUE(HasWhiteText(shot, QRect(30, 25, 60, 30)));  // its title
  // Six icons in a column on the left, one per row.
  int icons = 0;
  // Counts the rows where white begins: a row with white under a row without. An icon with a gap
  // inside counts more than once, so the check below asks for at least six.
  for (int y = 60; y < 20 + 372; ++y)
    if (HasWhiteText(shot, QRect(20 + 20, y, 32, 1)) && !HasWhiteText(shot, QRect(20 + 20, y - 1, 32, 1))) ++icons;
  EXPECT_GE(icons, 6);
}

TEST_P(NumbersScreenshotTest, CoordinateWindow) {
  AdjustCoordinateSystemFramelessWidget window;
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.size(), QSize(240, 444).expandedTo(window.minimumSizeHint()));
  EXPECT_EQ(window.mask().boundingRect(), window.rect());
  const QImage shot = Saved(SaveScreenshot(window, Name("coordinate_window")));
  EXPECT_EQ(QColor(shot.pixel(20, 20)), kBackdrop);
  const QSize size = window.size();
  EXPECT_EQ(QColor(shot.pixel(20 + size.width() - 1, 20 + size.height() - 1)), kBackdrop);
  EXPECT_EQ(QColor(shot.pixel(20 + size.width() / 2, 20 + size.height() - 5)), QColor("#2A3843"));
  // Twelve buttons in two columns, all inside the window.
  for (AdjustButton* button : Children<AdjustButton>(&window)) {
    // The box is in window coordinates for the containment check and is shifted by the margin only
    // for the look into the picture.
    const QRect box(button->mapTo(&window, QPoint(0, 0)), button->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), window.size()).contains(box)) << button->text().toStdString();
    EXPECT_TRUE(HasWhiteText(shot, box.translated(20, 20))) << button->text().toStdString();
  }
}

// A side panel over a grey stand-in for the 3-D view, as the view shows it.
TEST_P(NumbersScreenshotTest, JawJumpPanel) {
  QWidget view;
  QPalette grey = view.palette();
  grey.setColor(QPalette::Window, kBackdrop);
  view.setPalette(grey);
  view.setAutoFillBackground(true);
  // The view owns the panel and deletes it.
  auto* panel = new JawJumpWidget(&view);
  panel->setObjectName("mJawJumpWidget");  // as the main window names it
  manager->OpenFunctionBlcok(FB_MOVE_ARCH);
  DoubleClickTooth(41);
  const QSize size = panel->size();
  // The view leaves 20 pixels around the panel and the saved picture adds another 20, so the
  // panel's top-left corner is at (40, 40), the offset used below.
  view.resize(size + QSize(40, 40));
  panel->move(20, 20);
  view.show();
  QApplication::processEvents();
  const QImage shot = Saved(SaveScreenshot(view, Name("jaw_jump_panel")));
  EXPECT_EQ(QColor(shot.pixel(20 + 20 + size.width() / 2, 20 + 20 + size.height() - 3)), QColor("#343F48"));
  EXPECT_EQ(QColor(shot.pixel(20 + 20, 20 + 20)), kBackdrop);                             // the rounded top-left corner
  EXPECT_EQ(QColor(shot.pixel(20 + 20, 20 + 20 + size.height() - 1)), kBackdrop);         // the bottom-left one
  EXPECT_EQ(QColor(shot.pixel(20 + 20 + size.width() - 1, 20 + 20)), QColor("#343F48"));  // the square right ones
  const QPoint offset(40, 40);
  QLabel* title = panel->findChild<QLabel*>("txtTitle");
  EXPECT_EQ(title->text(), GetParam() == 1 ? "selected \"mandibular\"" : QString::fromUtf8("已选中\"下颌\""));
  EXPECT_TRUE(HasWhiteText(shot, QRect(title->mapTo(panel, QPoint(0, 0)) + offset, title->size())));
  for (QLineEdit* field : Children<QLineEdit>(panel)) {
    EXPECT_EQ(field->text(), "0.00");
    EXPECT_TRUE(HasWhiteText(shot, QRect(field->mapTo(panel, QPoint(0, 0)) + offset, field->size())));
  }
  GrayTextButton* reset = panel->findChild<GrayTextButton*>();
  const QRect resetBox(reset->mapTo(panel, QPoint(0, 0)) + offset, reset->size());
  // Sampled 4 pixels inside the left edge at mid-height, to meet the button's fill and not its
  // text.
  EXPECT_EQ(QColor(shot.pixel(resetBox.left() + 4, resetBox.center().y())), QColor(86, 95, 103));
  EXPECT_TRUE(HasWhiteText(shot, resetBox));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, NumbersScreenshotTest, ::testing::Values(1, 0));

}  // namespace
}  // namespace numbers_test
