/*
 * Sends VTK events through a real interactor and checks both ends of the path: what the function
 * blocks are told and what happens to the camera. The style passes events to the block manager,
 * whose one open block logs them and, with consumeAll set, claims them. Camera snapshots taken
 * before and after a drag show whether it rotated the view. The last test works out the rotation
 * about the pivot in numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

#include "core/CMvtkInteractorStyle.h"
#include "core/FunctionBlockManager.h"
#include "core/RenderWindowManager.h"
#include "RecordingBlock.h"

namespace {

// The clipping range is not part of the snapshot, so a change to it alone does not fail
// ExpectSame.
struct CameraState {
  double position[3], focal[3], up[3], scale;
};

CameraState Capture(vtkCamera* c) {
  CameraState s;
  c->GetPosition(s.position);
  c->GetFocalPoint(s.focal);
  c->GetViewUp(s.up);
  s.scale = c->GetParallelScale();
  return s;
}

void ExpectSame(const CameraState& a, const CameraState& b) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a.position[i], b.position[i], 1e-9);
    EXPECT_NEAR(a.focal[i], b.focal[i], 1e-9);
    EXPECT_NEAR(a.up[i], b.up[i], 1e-9);
  }
  EXPECT_NEAR(a.scale, b.scale, 1e-9);
}

// A real window and interactor under the virtual display; events are sent
// through the interactor as VTK would deliver them.
class InteractorStyleTest : public ::testing::Test {
 protected:
  // The style is fetched from the render window manager after Init, and the block is opened
  // because closed blocks hear no presses. The log is cleared last, so each test starts without
  // the OnFBOpen record.
  void SetUp() override {
    window->SetSize(400, 300);
    interactor->SetRenderWindow(window);
    renderWindowManager.Init(window);
    style = renderWindowManager.GetInteractorStyle();
    style->SetFunctionBlockManager(&manager);
    block = new RecordingBlock(FB_SPLIT_TEETH, &log);
    manager.RegisterGenerator(block);
    block->OpenFunctionBlock();
    camera = renderWindowManager.GetRenderer()->GetActiveCamera();
    renderWindowManager.Render();
    log.clear();
  }

  // The renderer holds its own reference to the actor, and the actor to its mapper, so they
  // outlive the local vtkNew handles.
  void AddSphereAt(double x, double y, double z) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetCenter(x, y, z);
    sphere->SetRadius(5);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    renderWindowManager.GetRenderer()->AddActor(actor);
  }

  void Send(unsigned long event, int x, int y) {
    // The position must be set before the event is invoked, since an event carries no coordinates
    // and handlers read them from the interactor. The two zeros mean no Ctrl and no Shift.
    interactor->SetEventInformation(x, y, 0, 0);
    interactor->InvokeEvent(event, nullptr);
  }
  // Starts at the centre of the 400 x 300 window and covers the whole distance in a single move
  // event, so the rotation follows from one step of dx, dy.
  void Drag(unsigned long press, unsigned long release, int dx, int dy) {
    Send(press, 200, 150);
    Send(vtkCommand::MouseMoveEvent, 200 + dx, 150 + dy);
    Send(release, 200 + dx, 150 + dy);
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager renderWindowManager;
  FunctionBlockManager manager;
  std::vector<std::string> log;
  RecordingBlock* block = nullptr;
  CMvtkInteractorStyle* style = nullptr;
  vtkCamera* camera = nullptr;
};

// The same move event is reported as MousePressMove while the button is down and as MouseMove
// after the release. The moved flag turns true only with the first move after the press.
TEST_F(InteractorStyleTest, ButtonEventsReachTheBlocksInOrder) {
  Send(vtkCommand::LeftButtonPressEvent, 10, 10);
  EXPECT_TRUE(style->GetLeftButtonDown());
  EXPECT_FALSE(style->GetLeftButtonMoved());
  Send(vtkCommand::MouseMoveEvent, 12, 10);
  EXPECT_TRUE(style->GetLeftButtonMoved());
  Send(vtkCommand::LeftButtonReleaseEvent, 12, 10);
  EXPECT_FALSE(style->GetLeftButtonDown());
  Send(vtkCommand::MouseMoveEvent, 14, 10);
  EXPECT_EQ(log,
            (std::vector<std::string>{"4:MousePress(1)", "4:MousePressMove(1)", "4:MouseRelease(1)", "4:MouseMove"}));
}

TEST_F(InteractorStyleTest, ConsumedLeftDragKeepsCameraThenRotatesAgain) {
  AddSphereAt(0, 0, 0);
  block->consumeAll = true;
  CameraState before = Capture(camera);
  Drag(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent, 40, 0);
  ExpectSame(before, Capture(camera));

  block->consumeAll = false;
  // The consumed drag left the camera where it was, so the first snapshot still serves as the
  // baseline here. A consumed drag must not leave rotation switched off.
  Drag(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent, 40, 0);
  CameraState after = Capture(camera);
  EXPECT_GT(std::fabs(after.position[0] - before.position[0]), 1.0) << "an unhandled drag rotates";
}

// VTK's stock trackball camera style zooms on a right drag. Here the camera must stay put even
// though the block does not consume the event.
TEST_F(InteractorStyleTest, RightDragNeverZoomsButReachesBlocks) {
  AddSphereAt(0, 0, 0);
  CameraState before = Capture(camera);
  Drag(vtkCommand::RightButtonPressEvent, vtkCommand::RightButtonReleaseEvent, 0, 60);
  ExpectSame(before, Capture(camera));
  EXPECT_NE(std::find(log.begin(), log.end(), "4:MousePressMove(2)"), log.end());
}

TEST_F(InteractorStyleTest, LeftAndRightTogetherAreLeftDrags) {
  Send(vtkCommand::LeftButtonPressEvent, 200, 150);
  Send(vtkCommand::RightButtonPressEvent, 200, 150);
  // Drops the two press records, so the log shows only how the move is classified while both
  // buttons are held.
  log.clear();
  Send(vtkCommand::MouseMoveEvent, 205, 150);
  EXPECT_EQ(log, (std::vector<std::string>{"4:MousePressMove(1)"}));
}

TEST_F(InteractorStyleTest, WheelSwitchBlocksZoomAndBlocks) {
  AddSphereAt(0, 0, 0);
  // This switch cuts off the wheel completely: no zoom, and no call to the blocks either.
  style->SetCameraEnable(false);
  const double scale = camera->GetParallelScale();
  Send(vtkCommand::MouseWheelForwardEvent, 200, 150);
  EXPECT_DOUBLE_EQ(camera->GetParallelScale(), scale);
  EXPECT_TRUE(log.empty());

  style->SetCameraEnable(true);
  Send(vtkCommand::MouseWheelForwardEvent, 200, 150);
  // A smaller parallel scale means a closer view, so rolling forward zooms in.
  EXPECT_LT(camera->GetParallelScale(), scale);
  EXPECT_EQ(log, (std::vector<std::string>{"4:Wheel(1)"}));
}

TEST_F(InteractorStyleTest, RotationDisabledKeepsCamera) {
  AddSphereAt(0, 0, 0);
  style->SetRotateEnable(false);
  CameraState before = Capture(camera);
  // Moves along both axes, so neither horizontal nor vertical rotation can slip through.
  Drag(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent, 40, 20);
  ExpectSame(before, Capture(camera));
}

TEST_F(InteractorStyleTest, DoubleClickGoesToBlocksOnly) {
  Send(vtkCommand::LeftButtonDoubleClickEvent, 200, 150);
  EXPECT_TRUE(style->GetDoubleClicked());
  EXPECT_EQ(log, (std::vector<std::string>{"4:MouseDoublePress(1)"}));
  // The double-click flag stays set after the event and is reset by the next ordinary press.
  Send(vtkCommand::LeftButtonPressEvent, 200, 150);
  EXPECT_FALSE(style->GetDoubleClicked());
}

// The pivot is the centre of the visible bounds, or the origin when that
// centre lies more than 100 away. The camera orbits the pivot: its distance
// to the pivot stays, and the focal point turns with it.
TEST_F(InteractorStyleTest, PivotRotationAboutVisibleCentre) {
  struct Case {
    double centre[3];
    double pivot[3];
  };
  // A centre at x = 50 is within 100 and becomes the pivot, while 150 is beyond the limit and
  // falls back to the origin.
  const Case cases[] = {{{50, 0, 0}, {50, 0, 0}}, {{150, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}};
  for (const Case& c : cases) {
    vtkRenderer* renderer = renderWindowManager.GetRenderer();
    // The sphere of the previous case would shift the centre of the visible bounds, and its drag
    // has turned the camera, so both are reset for each case.
    renderer->RemoveAllViewProps();
    camera->SetPosition(0, 0, 200);
    camera->SetFocalPoint(0, 0, 0);
    camera->SetViewUp(0, 1, 0);
    AddSphereAt(c.centre[0], c.centre[1], c.centre[2]);
    renderWindowManager.Render();

    CameraState before = Capture(camera);
    const double toPivotBefore = std::sqrt(vtkMath::Distance2BetweenPoints(before.position, c.pivot));
    const double focalToPivotBefore = std::sqrt(vtkMath::Distance2BetweenPoints(before.focal, c.pivot));
    Drag(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent, 40, 0);
    CameraState after = Capture(camera);

    EXPECT_NEAR(std::sqrt(vtkMath::Distance2BetweenPoints(after.position, c.pivot)), toPivotBefore, 1e-6)
        << "sphere at " << c.centre[0];
    EXPECT_NEAR(std::sqrt(vtkMath::Distance2BetweenPoints(after.focal, c.pivot)), focalToPivotBefore, 1e-6);
    // Azimuth of 40 px on a 400 px window: 40 * (-20 / 400) * 10 = -20 degrees about +y.
    double v0[3], v1[3];
    // For the pivot at x = 50 the offset before the drag is (-50, 0, 200), about -14 degrees from
    // +z towards +x. The drag takes it to about -34, a difference of -20.
    vtkMath::Subtract(before.position, c.pivot, v0);
    vtkMath::Subtract(after.position, c.pivot, v1);
    const double angle = vtkMath::DegreesFromRadians(std::atan2(v1[0], v1[2]) - std::atan2(v0[0], v0[2]));
    EXPECT_NEAR(angle, -20.0, 1e-6);
    // Framing stays: the focal point keeps its offset from the position.
    double d0[3], d1[3];
    // The offset is 200 long in all three cases. Turning the position without the focal point
    // would change that length when the pivot is off centre.
    vtkMath::Subtract(before.focal, before.position, d0);
    vtkMath::Subtract(after.focal, after.position, d1);
    EXPECT_NEAR(vtkMath::Norm(d0), vtkMath::Norm(d1), 1e-6);
  }
}

}  // namespace
