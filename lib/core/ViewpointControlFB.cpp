#include "core/ViewpointControlFB.h"

#include <cmath>

#include <vtkCamera.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "anatomy/CMToLocalXFM.h"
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
  const double distance = std::sqrt(vtkMath::Distance2BetweenPoints(position, focal));
  camera->SetViewUp(u);
  camera->SetFocalPoint(focal);
  camera->SetPosition(focal[0] - distance * d[0], focal[1] - distance * d[1], focal[2] - distance * d[2]);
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

void ViewpointControlFB::ShowStandardView(const double direction[3], const double viewUp[3]) {
  double d[3] = {direction[0], direction[1], direction[2]};
  double u[3] = {viewUp[0], viewUp[1], viewUp[2]};
  SetViewDirection(d, u, true, m_renderWindowManager->GetRenderer());
  m_functionBlockManager->OnViewChange();
}

namespace {
void Negated(const double v[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = -v[i];
}
}  // namespace

void ViewpointControlFB::DisplayFrontViewpoint() {
  double x[3], y[3], z[3], d[3], u[3];
  MouthAxes(x, y, z);
  Negated(y, d);
  Negated(z, u);
  ShowStandardView(d, u);
}

void ViewpointControlFB::DisplayBackViewpoint() {
  double x[3], y[3], z[3], u[3];
  MouthAxes(x, y, z);
  Negated(z, u);
  ShowStandardView(y, u);
}

void ViewpointControlFB::DisplayLeftViewpoint() {
  double x[3], y[3], z[3], d[3], u[3];
  MouthAxes(x, y, z);
  Negated(x, d);
  Negated(z, u);
  ShowStandardView(d, u);
}

void ViewpointControlFB::DisplayRightViewpoint() {
  double x[3], y[3], z[3], u[3];
  MouthAxes(x, y, z);
  Negated(z, u);
  ShowStandardView(x, u);
}

void ViewpointControlFB::DisplayUpViewpoint() {
  double x[3], y[3], z[3], d[3];
  MouthAxes(x, y, z);
  Negated(z, d);
  ShowStandardView(d, y);
}

void ViewpointControlFB::DisplayDownViewpoint() {
  double x[3], y[3], z[3], u[3];
  MouthAxes(x, y, z);
  Negated(y, u);
  ShowStandardView(z, u);
}

// Rotations about the world-space mouth axes, applied to directions.
void ViewpointControlFB::Display45Viewpoint() {
  double x[3], y[3], z[3], d[3], u[3];
  MouthAxes(x, y, z);
  Negated(y, d);
  Negated(z, u);
  vtkNew<vtkTransform> r;
  r->RotateWXYZ(45, x);
  r->TransformVector(d, d);
  r->TransformVector(u, u);
  ShowStandardView(d, u);
}

void ViewpointControlFB::Displayleft45Viewpoint() {
  double x[3], y[3], z[3], d[3], u[3];
  MouthAxes(x, y, z);
  Negated(y, d);
  Negated(z, u);
  vtkNew<vtkTransform> m;
  m->PostMultiply();
  m->RotateWXYZ(-30, x);
  m->RotateWXYZ(-45, z);
  m->TransformVector(d, d);
  m->TransformVector(u, u);
  ShowStandardView(d, u);
}

void ViewpointControlFB::ZoomInAndCenterWithPickedPoint(double zoom, double parallelScale, double point[3], bool,
                                                        int, bool useOffset, double offset[3], double*) {
  vtkCamera* camera = m_renderWindowManager->GetRenderer()->GetActiveCamera();
  double position[3], focal[3], o[3];
  camera->GetPosition(position);
  camera->GetFocalPoint(focal);
  for (int i = 0; i < 3; ++i) o[i] = useOffset ? offset[i] : position[i] - focal[i];
  camera->SetPosition(point[0] + o[0], point[1] + o[1], point[2] + o[2]);
  camera->SetFocalPoint(point);
  camera->SetParallelScale(parallelScale);
  camera->Zoom(zoom);
  camera->Modified();
}
