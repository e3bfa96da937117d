/*
 * Turns short descriptions of standard views into camera poses. The Display methods hand a
 * StandardView to ShowStandardView, which reads the mouth axes at that moment, builds the view
 * direction and view-up from them, and lets SetViewDirection place the camera. The function block
 * manager hears of the change only after the camera and its clipping range are set. Zooming on a
 * picked point works on the camera directly and sends no such notice.
 */
#include "core/ViewpointControlFB.h"

#include <cmath>

#include <vtkCamera.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "core/CMToLocalXFM.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"

ViewpointControlFB::ViewpointControlFB() { m_type = FB_VIEWPOINT_CONTROL; }

ViewpointControlFB::~ViewpointControlFB() = default;

void ViewpointControlFB::OnFBOpen() {}

void ViewpointControlFB::OnFBClose() {}

void ViewpointControlFB::SetViewDirection(double direction[3], double viewUp[3], bool reset, vtkRenderer* renderer) {
  double d[3] = {direction[0], direction[1], direction[2]};
  double u[3] = {viewUp[0], viewUp[1], viewUp[2]};
  vtkMath::Normalize(d);
  vtkMath::Normalize(u);
  vtkCamera* camera = renderer->GetActiveCamera();
  double focal[3], position[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  // The present distance is kept, so without a reset only the angle changes and the focal point
  // stays put.
  const double distance = std::sqrt(vtkMath::Distance2BetweenPoints(position, focal));
  camera->SetViewUp(u);
  camera->SetFocalPoint(focal);
  // The camera stands back against its direction: with direction (0, 0, 1), focal point at the
  // origin and distance 10, it goes to (0, 0, -10).
  camera->SetPosition(focal[0] - distance * d[0], focal[1] - distance * d[1], focal[2] - distance * d[2]);
  // ResetCamera refits the visible actors along the new direction, so it has to follow the
  // placement.
  if (reset) renderer->ResetCamera();
  renderer->ResetCameraClippingRange();
}

void ViewpointControlFB::MouthAxes(double x[3], double y[3], double z[3]) {
  CMToLocalXFM* mouth = m_molvraData->GetMouthObject()->GetMouthTransform();
  CVector3d ax, ay, az;
  mouth->GetLocalXAxis(ax);
  mouth->GetLocalYAxis(ay);
  mouth->GetLocalZAxis(az);
  for (int i = 0; i < 3; ++i) {
    x[i] = ax[i];
    y[i] = ay[i];
    z[i] = az[i];
  }
}

// A standard view: the view direction and view-up as signed mouth axes
// (0 X, 1 Y, 2 Z), optionally turned by rotations about mouth axes, applied in
// order to both vectors as directions.
struct StandardView {
  int directionAxis;
  double directionSign;
  int upAxis;
  double upSign;
  struct Turn {
    int axis;
    double degrees;
  } turns[2];
  int turnCount;
};

void ViewpointControlFB::ShowStandardView(const StandardView& view) {
  double axes[3][3];
  MouthAxes(axes[0], axes[1], axes[2]);
  double d[3], u[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = view.directionSign * axes[view.directionAxis][i];
    u[i] = view.upSign * axes[view.upAxis][i];
  }
  vtkNew<vtkTransform> turn;
  // Each further turn is applied after the earlier ones, about the fixed mouth axes and not about
  // axes already turned.
  turn->PostMultiply();
  for (int t = 0; t < view.turnCount; ++t) turn->RotateWXYZ(view.turns[t].degrees, axes[view.turns[t].axis]);
  turn->TransformVector(d, d);
  turn->TransformVector(u, u);
  SetViewDirection(d, u, true, m_renderWindowManager->GetRenderer());
  m_functionBlockManager->OnViewChange();
}

// Axis 1 with sign -1 looks along minus mouth Y, and axis 2 with sign -1 puts minus mouth Z up.
void ViewpointControlFB::DisplayFrontViewpoint() { ShowStandardView({1, -1, 2, -1, {}, 0}); }
void ViewpointControlFB::DisplayBackViewpoint() { ShowStandardView({1, 1, 2, -1, {}, 0}); }
void ViewpointControlFB::DisplayLeftViewpoint() { ShowStandardView({0, -1, 2, -1, {}, 0}); }
void ViewpointControlFB::DisplayRightViewpoint() { ShowStandardView({0, 1, 2, -1, {}, 0}); }
void ViewpointControlFB::DisplayUpViewpoint() { ShowStandardView({2, -1, 1, 1, {}, 0}); }
void ViewpointControlFB::DisplayDownViewpoint() { ShowStandardView({2, 1, 1, -1, {}, 0}); }
void ViewpointControlFB::Display45Viewpoint() { ShowStandardView({1, -1, 2, -1, {{0, 45}}, 1}); }
// In a right-handed mouth frame the direction (0, -1, 0) becomes about (0, -0.87, 0.5) after -30
// degrees about X, then about (-0.61, -0.61, 0.5) after -45 about Z.
void ViewpointControlFB::Displayleft45Viewpoint() { ShowStandardView({1, -1, 2, -1, {{0, -30}, {2, -45}}, 2}); }

void ViewpointControlFB::ZoomInAndCenterWithPickedPoint(double zoom, double parallelScale, double point[3], bool, int,
                                                        bool useOffset, double offset[3], double*) {
  vtkCamera* camera = m_renderWindowManager->GetRenderer()->GetActiveCamera();
  double position[3], focal[3], o[3];
  camera->GetPosition(position);
  camera->GetFocalPoint(focal);
  // Without a given offset the camera keeps its present one from the focal point, so the view
  // shifts without turning.
  for (int i = 0; i < 3; ++i) o[i] = useOffset ? offset[i] : position[i] - focal[i];
  camera->SetPosition(point[0] + o[0], point[1] + o[1], point[2] + o[2]);
  camera->SetFocalPoint(point);
  camera->SetParallelScale(parallelScale);
  // Zoom has to come after SetParallelScale: in parallel projection it divides the scale, so 50
  // with zoom 2 ends at 25.
  camera->Zoom(zoom);
  camera->Modified();
}
