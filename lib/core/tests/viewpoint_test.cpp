/*
 * Puts a sphere in a real VTK renderer, calls the view methods of ViewpointControlFB and checks
 * what they do to the active camera. The fixture connects the block to a render window manager, a
 * function block manager and the data, and registers a recording block whose log shows the
 * notifications sent. The standard views are compared with a table of fixed vectors, once for the
 * identity mouth transform and once for the starting one. The later tests place the camera by
 * hand, so that the expected positions follow from simple sums.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

#include "core/CMToLocalXFM.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ViewpointControlFB.h"
#include "RecordingBlock.h"

namespace {

class ViewpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->SetSize(300, 200);
    renderWindowManager.Init(window);
    vtkNew<vtkSphereSource> sphere;
    // Three different coordinates, so that a swapped axis shows in the focal point check.
    sphere->SetCenter(3, 4, 5);
    sphere->SetRadius(10);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    // The renderer keeps the actor by reference count, and through it the mapper and the sphere,
    // so the pipeline outlives the vtkNew handles of this function.
    renderWindowManager.GetRenderer()->AddActor(actor);
    recorder = new RecordingBlock(FB_SET_IPR, &log);
    manager.RegisterGenerator(recorder);
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    block.SetRenderWindowManager(&renderWindowManager);
    block.SetFunctionBlockManager(&manager);
    block.SetMolvraData(&data);
    // Borrowed from the renderer and fetched once: the checks see a view change only if the block
    // alters this camera instead of installing another.
    camera = renderWindowManager.GetRenderer()->GetActiveCamera();
  }

  // Destruction runs in reverse order, so the block goes before the managers and the data it was
  // given, and the window goes last.
  vtkNew<vtkRenderWindow> window;
  RenderWindowManager renderWindowManager;
  FunctionBlockManager manager;
  MolvraData data;
  ViewpointControlFB block;
  std::vector<std::string> log;
  RecordingBlock* recorder = nullptr;
  vtkCamera* camera = nullptr;
};

void ExpectVector(const double* actual, const double expected[3], const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " [" << i << "]";
}

struct ViewCase {
  const char* name;
  void (ViewpointControlFB::*show)();
  double identityDirection[3], identityUp[3];  // with the identity mouth transform
  double defaultDirection[3], defaultUp[3];    // with the starting -90 degrees about X
};

// Has to stand above kViews, because objects in one file are initialised in the order of their
// definition and the last row reads it.
const double s = std::sqrt(0.5);
// The second pair in a row is the first with (x, y, z) taken to (x, -z, y), the inverse of a -90
// degree turn about X. For "front", (0, -1, 0) becomes (0, 0, -1).
const ViewCase kViews[] = {
    {"front", &ViewpointControlFB::DisplayFrontViewpoint, {0, -1, 0}, {0, 0, -1}, {0, 0, -1}, {0, 1, 0}},
    {"back", &ViewpointControlFB::DisplayBackViewpoint, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}},
    {"left", &ViewpointControlFB::DisplayLeftViewpoint, {-1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    {"right", &ViewpointControlFB::DisplayRightViewpoint, {1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    {"up", &ViewpointControlFB::DisplayUpViewpoint, {0, 0, -1}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}},
    {"down", &ViewpointControlFB::DisplayDownViewpoint, {0, 0, 1}, {0, -1, 0}, {0, -1, 0}, {0, 0, -1}},
    {"45", &ViewpointControlFB::Display45Viewpoint, {0, -s, -s}, {0, s, -s}, {0, s, -s}, {0, s, s}},
};

TEST_F(ViewpointTest, StandardViewsInTheMouthFrame) {
  for (bool identity : {true, false}) {
    CMToLocalXFM* mouth = data.GetMouthObject()->GetMouthTransform();
    // The first pass alone sets the transform. The second relies on CloseData below to bring the
    // starting one back, so the order true, false matters.
    if (identity) mouth->Identity();
    for (const ViewCase& view : kViews) {
      // Emptied for each view, so that the log check proves exactly one notification per call.
      log.clear();
      (block.*view.show)();
      const std::string what = std::string(view.name) + (identity ? " identity" : " rotated");
      ExpectVector(camera->GetDirectionOfProjection(), identity ? view.identityDirection : view.defaultDirection,
                   what + " direction");
      ExpectVector(camera->GetViewUp(), identity ? view.identityUp : view.defaultUp, what + " up");
      EXPECT_EQ(log, (std::vector<std::string>{"17:OnViewChange"})) << what;
      // Reset: the scene is centred.
      ExpectVector(camera->GetFocalPoint(), std::array<double, 3>{3, 4, 5}.data(), what + " focal");
    }
    data.CloseData();
  }
}

TEST_F(ViewpointTest, Left45IsThirtyThenFortyFive) {
  data.GetMouthObject()->GetMouthTransform()->Identity();
  block.Displayleft45Viewpoint();
  // -Y turned by -30 about X, then by -45 about Z.
  const double c30 = std::cos(vtkMath::RadiansFromDegrees(30.0)), s30 = 0.5;
  double d[3] = {0, -c30, s30};
  const double expected[3] = {d[0] * s + d[1] * s, -d[0] * s + d[1] * s, d[2]};
  ExpectVector(camera->GetDirectionOfProjection(), expected, "direction");
}

TEST_F(ViewpointTest, SameViewTwiceGivesTheSameCamera) {
  block.DisplayRightViewpoint();
  double p1[3], f1[3];
  // Copied out, since GetPosition() without an argument returns a pointer into the camera, which
  // the second call may overwrite.
  camera->GetPosition(p1);
  camera->GetFocalPoint(f1);
  const double scale = camera->GetParallelScale();
  block.DisplayRightViewpoint();
  ExpectVector(camera->GetPosition(), p1, "position");
  ExpectVector(camera->GetFocalPoint(), f1, "focal");
  EXPECT_NEAR(camera->GetParallelScale(), scale, 1e-9);
}

TEST_F(ViewpointTest, SetViewDirectionWithoutResetKeepsFocusAndDistance) {
  camera->SetFocalPoint(1, 2, 3);
  camera->SetPosition(1, 2, 53);
  double direction[3] = {0, 3, 0};  // not normalised
  double up[3] = {0, 0, 2};
  block.SetViewDirection(direction, up, false, renderWindowManager.GetRenderer());
  // The distance is 53 - 3 = 50 and the direction is scaled to (0, 1, 0), so the camera stands 50
  // behind the focus: 2 - 50 = -48 in y.
  const double focal[3] = {1, 2, 3}, position[3] = {1, -48, 3}, unitUp[3] = {0, 0, 1};
  ExpectVector(camera->GetFocalPoint(), focal, "focal");
  ExpectVector(camera->GetPosition(), position, "position");
  ExpectVector(camera->GetViewUp(), unitUp, "up");
}

TEST_F(ViewpointTest, ZoomAndCentreOnPoint) {
  camera->SetFocalPoint(0, 0, 0);
  camera->SetPosition(0, 0, 80);
  double point[3] = {5, 6, 7};
  block.ZoomInAndCenterWithPickedPoint(2.0, 40.0, point, false, 50, false, nullptr, nullptr);
  // The camera keeps its distance of 80 from the focus, 7 + 80 = 87 in z, and the parallel scale
  // becomes 40 / 2 = 20.
  const double position[3] = {5, 6, 87};
  ExpectVector(camera->GetFocalPoint(), point, "focal");
  ExpectVector(camera->GetPosition(), position, "position");
  EXPECT_NEAR(camera->GetParallelScale(), 20.0, 1e-12);

  double offset[3] = {0, 10, 0};
  block.ZoomInAndCenterWithPickedPoint(1.0, 30.0, point, false, 50, true, offset, nullptr);
  // With an offset the former distance no longer counts: the position is the point plus the
  // offset, 6 + 10 = 16 in y.
  const double shifted[3] = {5, 16, 7};
  ExpectVector(camera->GetPosition(), shifted, "position with offset");
}

TEST_F(ViewpointTest, TakesNoInput) {
  EXPECT_EQ(block.GetType(), FB_VIEWPOINT_CONTROL);
  EXPECT_FALSE(block.MousePress(MOUSE_LEFT));
  EXPECT_FALSE(block.KeyPress());
  EXPECT_FALSE(block.MouseMove());
}

}  // namespace
