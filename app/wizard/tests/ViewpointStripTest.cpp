// The viewpoint strip over the real view-point block: which camera each
// button gives (checked against the standard views' directions in the mouth
// frame, here the identity), which toggles it clears, which jaws it shows
// and what it tells the window, in order.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

#include "ActionManager.h"
#include "core/CMToLocalXFM.h"
#include "core/ArchObject.h"
#include "core/MouthObject.h"
#include "core/ViewpointControlFB.h"
#include "tests/support/BlockScene.h"
#include "widgets/tests/WidgetTestUtil.h"
#include "wizard/ViewpointControlWidget.h"

namespace {

using Direction = std::array<double, 3>;
// The square root of one half, about 0.7071, gives (0, -s, -s) the length 1, to match the unit
// vector the camera reports.
const double s = std::sqrt(0.5);
// These point from the camera to what it looks at, not to where it stands: kFront means a camera
// on the +y side looking towards -y. kUp belongs to the upper occlusal button and kDown to the
// lower one.
const Direction kFront{0, -1, 0}, kBack{0, 1, 0}, kLeft{-1, 0, 0}, kRight{1, 0, 0}, kUp{0, 0, -1}, kDown{0, 0, 1},
    k45{0, -s, -s};

// Records both signals of the strip in one list, told_, so that their order can be tested as well
// as their number. Tests clear the list after preparing a state and compare it after the click
// under test.
class ViewpointStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.Register(new ViewpointControlFB);
    // With an identity mouth transform, directions in the mouth frame equal world directions, so
    // the camera can be compared with the constants directly.
    scene_.data.GetMouthObject()->GetMouthTransform()->Identity();
    vtkNew<vtkSphereSource> sphere;
    sphere->SetRadius(10);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    scene_.Renderer()->AddActor(actor);
    strip_ = std::make_unique<ViewpointControlWidget>(nullptr, &scene_.manager, &actions_);
    QObject::connect(strip_.get(), &ViewpointControlWidget::UpdateScreen, [this] { told_ << "screen"; });
    // The enum is printed as its number: 0 is the upper jaw, 1 the lower and 2 both.
    QObject::connect(strip_.get(), &ViewpointControlWidget::UpdateArchVisible,
                     [this](ArchType arch) { told_ << QString("arch %1").arg(arch); });
    SetJaws(true, true);
  }

  void SetJaws(bool upper, bool lower) {
    scene_.data.GetMouthObject()->GetArchObject(kUpperArch)->SetArchExist(upper);
    scene_.data.GetMouthObject()->GetArchObject(kLowerArch)->SetArchExist(lower);
    // Existence has to be set first, because the visible jaws are derived from it here. This
    // writes to the data directly and does not go through the strip's buttons.
    scene_.data.SetVisbleArch(static_cast<ArchType>(scene_.data.GetExistArch()));
  }
  // A camera from nowhere in particular, so that every view shows its turn.
  void TiltCamera() {
    vtkCamera* camera = scene_.Renderer()->GetActiveCamera();
    // Looking from here to the origin gives about (-0.56, -0.37, -0.74), which matches none of the
    // standard views. A button that did not turn the camera would therefore fail.
    camera->SetPosition(30, 20, 40);
    camera->SetFocalPoint(0, 0, 0);
    camera->SetViewUp(0, 1, 0);
  }
  Direction CameraDirection() const {
    // The pointer leads into the camera's own storage, so the values are copied out; otherwise a
    // direction kept from before a click would change with the camera.
    const double* d = scene_.Renderer()->GetActiveCamera()->GetDirectionOfProjection();
    return {d[0], d[1], d[2]};
  }
  QPushButton* Button(const char* name) const { return strip_->findChild<QPushButton*>(name); }
  // Id 24 is the upper-only toggle and 25 the lower-only one.
  QAction* Toggle(int id) { return actions_.GetAction(id); }
  ArchType Visible() const { return scene_.data.GetVisibleArch(); }

  molvra::test::BlockScene scene_{"viewpoint-strip"};
  ActionManager actions_;
  std::unique_ptr<ViewpointControlWidget> strip_;
  QStringList told_;
};

void ExpectDirection(const Direction& actual, const Direction& expected, const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " [" << i << "]";
}

TEST_F(ViewpointStripTest, LowerOnlyCaseIgnoresTheUpperButtons) {
  SetJaws(false, true);
  TiltCamera();
  const Direction before = CameraDirection();
  // With no upper jaw in the case, neither click may turn the camera, report a jaw or change what
  // is visible.
  Button("btnUpper")->click();
  strip_->OnlyUpperButton()->click();
  ExpectDirection(CameraDirection(), before, "camera");
  EXPECT_TRUE(told_.isEmpty()) << told_.join(", ").toStdString();
  EXPECT_EQ(Visible(), kLowerArch);
  // The lower ones work.
  Button("btnLower")->click();
  ExpectDirection(CameraDirection(), kDown, "lower occlusal");
  EXPECT_EQ(told_, QStringList{"arch 1"});
}

TEST_F(ViewpointStripTest, ViewButtonsTurnTheCameraAndClearTheToggles) {
  struct Case {
    const char* button;
    Direction direction;
    bool clearsToggles;
    bool showsAllJaws;  // front shows the case's jaws again
  };
  const Case cases[] = {{"btnFrontViewpoint", kFront, true, true},
                        {"btnBackViewpoint", kBack, true, false},
                        {"btnLeftViewpoint", kLeft, true, false},
                        {"btnRightViewpoint", kRight, true, false},
                        {"btn45Viewpoint", k45, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Gives each row the same start, with toggle 24 on and the lower jaw hidden. The click would
    // switch the toggle off if it were still on from the row before.
    strip_->OnlyUpperButton()->click();  // upper jaw alone, seen from the front
    ASSERT_TRUE(Toggle(24)->isChecked());
    ASSERT_EQ(Visible(), kUpperArch);
    told_.clear();
    // Needed after the toggle, which itself turns the camera to the front; without the tilt the
    // front button would pass even if it did nothing.
    TiltCamera();
    Button(c.button)->click();
    ExpectDirection(CameraDirection(), c.direction, c.button);
    EXPECT_EQ(Toggle(24)->isChecked(), !c.clearsToggles);
    EXPECT_FALSE(Toggle(25)->isChecked());
    EXPECT_EQ(Visible(), c.showsAllJaws ? kBothArch : kUpperArch);
    // The toggle cleared by a view button only redraws; front reports the jaws.
    QStringList expected;
    // The front row expects "screen" then "arch 2", the back, left and right rows "screen" alone,
    // and the 45 degree row nothing at all.
    if (c.clearsToggles) expected << "screen";
    if (c.showsAllJaws) expected << "arch 2";
    EXPECT_EQ(told_, expected) << told_.join(", ").toStdString();
    // The 45 degree view leaves the toggle on, so it is cleared by hand to keep the rows
    // independent of their order.
    Toggle(24)->setChecked(false);
  }
}

TEST_F(ViewpointStripTest, JawTogglesShowOneJawFromTheFront) {
  TiltCamera();
  strip_->OnlyLowerButton()->click();
  ExpectDirection(CameraDirection(), kFront, "lower only");
  EXPECT_EQ(Visible(), kLowerArch);
  EXPECT_EQ(told_, (QStringList{"arch 1", "screen"}));
  // The upper toggle takes over from the lower one.
  told_.clear();
  strip_->OnlyUpperButton()->click();
  EXPECT_TRUE(Toggle(24)->isChecked());
  EXPECT_FALSE(Toggle(25)->isChecked());
  EXPECT_EQ(Visible(), kUpperArch);
  // The first "screen" comes from the lower toggle being unchecked, then the new jaw is reported,
  // and the upper toggle's own redraw closes the list.
  EXPECT_EQ(told_, (QStringList{"screen", "arch 0", "screen"}));
  // Unchecking only redraws: the jaw shown stays and the camera is kept.
  told_.clear();
  TiltCamera();
  const Direction before = CameraDirection();
  strip_->OnlyUpperButton()->click();
  EXPECT_FALSE(Toggle(24)->isChecked());
  EXPECT_EQ(told_, QStringList{"screen"});
  // Unchecking does not bring the lower jaw back. Of the view buttons, the front one is what shows
  // both jaws again.
  EXPECT_EQ(Visible(), kUpperArch);
  ExpectDirection(CameraDirection(), before, "kept");
}

TEST_F(ViewpointStripTest, OcclusalViewsReportTheirJaw) {
  strip_->OnlyLowerButton()->click();
  told_.clear();
  Button("btnUpper")->click();
  ExpectDirection(CameraDirection(), kUp, "upper occlusal");
  EXPECT_EQ(told_, (QStringList{"screen", "arch 0", "screen"}));  // the last from clearing the lower toggle
  EXPECT_FALSE(Toggle(25)->isChecked());
  EXPECT_EQ(Visible(), kUpperArch);

  strip_->OnlyUpperButton()->click();
  told_.clear();
  Button("btnLower")->click();
  ExpectDirection(CameraDirection(), kDown, "lower occlusal");
  EXPECT_EQ(told_, (QStringList{"arch 1", "screen"}));  // the toggle's; the view itself never redraws
  EXPECT_FALSE(Toggle(24)->isChecked());
  EXPECT_EQ(Visible(), kLowerArch);

  // With the upper jaw alone the upper occlusal view does not redraw.
  SetJaws(true, false);
  told_.clear();
  Button("btnUpper")->click();
  EXPECT_EQ(told_, QStringList{"arch 0"});
}

TEST_F(ViewpointStripTest, PerJawWizardStepsKeepTheVisibilityButStillReport) {
  // In these steps the visible jaws stay at both whatever is clicked, but the camera still turns
  // and the jaw is still reported to the window.
  for (int step : {3, 8, 14}) {
    SCOPED_TRACE(step);
    scene_.manager.SetOperateStep(step);
    told_.clear();
    TiltCamera();
    strip_->OnlyUpperButton()->click();
    ExpectDirection(CameraDirection(), kFront, "upper only");
    EXPECT_EQ(Visible(), kBothArch);
    EXPECT_EQ(told_, (QStringList{"arch 0", "screen"}));
    Button("btnLower")->click();
    EXPECT_EQ(Visible(), kBothArch);
    // The list was not cleared after the upper toggle, so it also holds that click's messages. The
    // check therefore asks for the one entry and not for an exact list.
    EXPECT_TRUE(told_.contains("arch 1"));
    // The next step's click has to switch the toggle on, and it would switch it off if it were
    // left checked here.
    Toggle(24)->setChecked(false);
  }
  // The counterpart to the loop: in step 15 the same click does hide the lower jaw.
  scene_.manager.SetOperateStep(15);
  strip_->OnlyUpperButton()->click();
  EXPECT_EQ(Visible(), kUpperArch);
}

TEST_F(ViewpointStripTest, EnableSlotsReachExactlyTheirButtons) {
  QList<QWidget*> all;
  for (QPushButton* b : strip_->ViewButtons()) all << b;
  all << strip_->OnlyUpperButton() << strip_->OnlyLowerButton();
  // Seven view buttons and two toggles. The count guards the loops below, which would pass without
  // checking anything on an empty list.
  ASSERT_EQ(all.size(), 9);
  const QList<QWidget*> upper{Button("btnUpper"), strip_->OnlyUpperButton()};
  const QList<QWidget*> lower{Button("btnLower"), strip_->OnlyLowerButton()};
  struct Case {
    void (ViewpointControlWidget::*slot)(bool);
    QList<QWidget*> reached;
  };
  const Case cases[] = {{&ViewpointControlWidget::SetAllButtonEnable, all},
                        {&ViewpointControlWidget::SetUpperButtonEnable, upper},
                        {&ViewpointControlWidget::SetLowerButtonEnable, lower}};
  for (const Case& c : cases) {
    (strip_.get()->*c.slot)(false);
    // Goes through all nine buttons, so it catches a slot that disables too many as well as one
    // that disables too few.
    for (QWidget* button : all)
      EXPECT_EQ(button->isEnabled(), !c.reached.contains(button)) << button->objectName().toStdString();
    (strip_.get()->*c.slot)(true);
    // Also restores the state for the next case, which counts on starting with all buttons
    // enabled.
    for (QWidget* button : all) EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
  }
}

TEST_F(ViewpointStripTest, ScreenshotOfTheStrip) {
  QWidget backdrop;  // the strip floats over the light 3-D view
  backdrop.setObjectName("backdrop");
  backdrop.setStyleSheet("#backdrop{background:rgb(222,226,230);}");
  strip_->setParent(&backdrop);
  strip_->move(10, 10);
  // Nine buttons of 24 px and eight gaps of 24 px make the strip 408 wide. The backdrop adds 10 px
  // on each side, and its height of 44 is 24 + 2 * 10.
  backdrop.resize(strip_->width() + 20, 44);
  strip_->OnlyLowerButton()->click();
  backdrop.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
  const QImage shot(SaveScreenshot(backdrop, "viewpoint_strip"));
  // The strip belongs to strip_, but a QWidget deletes its children when destroyed. Taking it off
  // the local backdrop first keeps it from being deleted twice.
  strip_->setParent(nullptr);
  // Nine buttons 24 px apart; the checked lower-only toggle is blue, the others light chips with dark glyphs.
  EXPECT_EQ(strip_->width(), 408);
  // As with the undo bar, 10 px for the strip's place on the backdrop plus 20 px of margin in the
  // saved picture.
  const QPoint offset(30, 30);
  EXPECT_EQ(shot.pixelColor(offset + strip_->OnlyLowerButton()->pos() + QPoint(2, 2)), QColor("#3F8FBA"));
  const QColor unchecked = shot.pixelColor(offset + strip_->OnlyUpperButton()->pos() + QPoint(2, 2));
  EXPECT_GT(unchecked.red(), 230);  // a light chip, lighter than the view
  EXPECT_GT(unchecked.blue(), 235);
  for (QPushButton* b : strip_->ViewButtons()) {
    int ink = 0;  // the glyph's pixels
    // Looks at the full 24 x 24 area of a button. More than 20 dark pixels on the light chip means
    // that the glyph was really drawn and not left blank.
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        if (shot.pixelColor(offset + b->pos() + QPoint(x, y)).red() < 150) ++ink;
    EXPECT_GT(ink, 20) << b->objectName().toStdString();
  }
}

}  // namespace
