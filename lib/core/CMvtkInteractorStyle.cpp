/*
 * Passes mouse input to the function block manager and to the trackball camera, and replaces the
 * camera's rotation, pan and drag zoom. The button handlers keep pressed and moved flags;
 * OnMouseMove reads the pressed ones to pick the button it reports, and during a drag the base
 * style moves the camera only if the manager did not take the move. The base style calls back into
 * Rotate and Pan, which check their enable flags there.
 */
#include "core/CMvtkInteractorStyle.h"

#include <cmath>

#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "core/FunctionBlockManager.h"

vtkStandardNewMacro(CMvtkInteractorStyle);

CMvtkInteractorStyle::CMvtkInteractorStyle() : m_manager(FunctionBlockManager::GetInstance()) {}

CMvtkInteractorStyle::~CMvtkInteractorStyle() = default;

void CMvtkInteractorStyle::OnLeftButtonDown() {
  m_leftDown = true;
  m_leftMoved = false;
  m_doubleClick = false;
  m_manager->MousePress(MOUSE_LEFT);
  vtkInteractorStyleTrackballCamera::OnLeftButtonDown();
}

void CMvtkInteractorStyle::OnLeftButtonUp() {
  m_leftDown = false;
  m_leftMoved = false;
  m_manager->MouseRelease(MOUSE_LEFT);
  vtkInteractorStyleTrackballCamera::OnLeftButtonUp();
}

void CMvtkInteractorStyle::OnRightButtonDown() {
  m_rightDown = true;
  m_doubleClick = false;
  m_leftMoved = false;
  m_middleDown = false;
  m_manager->MousePress(MOUSE_RIGHT);
  vtkInteractorStyleTrackballCamera::OnRightButtonDown();
}

void CMvtkInteractorStyle::OnRightButtonUp() {
  m_rightDown = false;
  m_rightMoved = false;
  m_manager->MouseRelease(MOUSE_RIGHT);
  vtkInteractorStyleTrackballCamera::OnRightButtonUp();
}

void CMvtkInteractorStyle::OnMiddleButtonDown() {
  m_middleDown = true;
  m_leftMoved = false;
  m_doubleClick = false;
  m_rightMoved = false;
  vtkInteractorStyleTrackballCamera::OnMiddleButtonDown();
  m_manager->MouseMiddleButtonDown();
}

void CMvtkInteractorStyle::OnMiddleButtonUp() {
  m_middleDown = false;
  m_middleMoved = false;
  vtkInteractorStyleTrackballCamera::OnMiddleButtonUp();
  m_manager->MouseMiddleButtonUp();
}

void CMvtkInteractorStyle::OnLeftButtonDoubleClick() {
  // The event stops at the manager and is not passed to the base style; the flag stays set until
  // the next button press.
  m_doubleClick = true;
  m_manager->MouseDoublePress(MOUSE_LEFT);
}

void CMvtkInteractorStyle::OnMouseWheelForward() {
  // With the wheel off neither the zoom nor the manager's notice happens.
  if (!m_wheelEnabled) return;
  vtkInteractorStyleTrackballCamera::OnMouseWheelForward();
  m_manager->MouseWheelRolling(true);
}

void CMvtkInteractorStyle::OnMouseWheelBackward() {
  if (!m_wheelEnabled) return;
  vtkInteractorStyleTrackballCamera::OnMouseWheelBackward();
  m_manager->MouseWheelRolling(false);
}

void CMvtkInteractorStyle::OnMouseMove() {
  bool handled = false;
  // With several buttons held only one is reported: left before right before middle.
  if (m_leftDown) {
    handled = m_manager->MousePressMove(MOUSE_LEFT);
    m_leftMoved = true;
  } else if (m_rightDown) {
    handled = m_manager->MousePressMove(MOUSE_RIGHT);
    m_rightMoved = true;
  } else if (m_middleDown) {
    handled = m_manager->MousePressMove(MOUSE_MIDDLE);
    m_middleMoved = true;
  } else {
    m_manager->MouseMove();
    vtkInteractorStyleTrackballCamera::OnMouseMove();
    return;
  }
  // A block dragging one of its objects keeps the camera still.
  if (!handled) vtkInteractorStyleTrackballCamera::OnMouseMove();
}

// A right drag never zooms; the wheel zooms through the factor form.
void CMvtkInteractorStyle::Dolly() {}

void CMvtkInteractorStyle::Pan() {
  if (m_panEnabled) vtkInteractorStyleTrackballCamera::Pan();
}

namespace {

// Rotates p by angle degrees about the unit axis through centre.
void RotateAbout(double p[3], const double centre[3], const double axis[3], double angle) {
  vtkNew<vtkTransform> t;
  // Post-multiplication makes the steps act in the order written: pivot to the origin, turn, pivot
  // back.
  t->PostMultiply();
  t->Translate(-centre[0], -centre[1], -centre[2]);
  t->RotateWXYZ(angle, axis[0], axis[1], axis[2]);
  t->Translate(centre[0], centre[1], centre[2]);
  double out[3];
  t->TransformPoint(p, out);
  p[0] = out[0];
  p[1] = out[1];
  p[2] = out[2];
}

}  // namespace

// Turns the scene about the centre of the visible props while keeping its
// framing: the camera orbits the pivot and its focal point is carried along.
void CMvtkInteractorStyle::Rotate() {
  vtkRenderer* renderer = this->CurrentRenderer;
  if (!renderer || !m_rotateEnabled) return;
  vtkRenderWindowInteractor* rwi = this->Interactor;

  const int dx = rwi->GetEventPosition()[0] - rwi->GetLastEventPosition()[0];
  const int dy = rwi->GetEventPosition()[1] - rwi->GetLastEventPosition()[1];
  const int* size = renderer->GetRenderWindow()->GetSize();
  // With MotionFactor at 10, a 50 pixel drag in a 1000 pixel wide window gives 50 * -0.02 * 10 =
  // -10 degrees.
  const double azimuth = dx * (-20.0 / size[0]) * this->MotionFactor;
  const double elevation = dy * (-20.0 / size[1]) * this->MotionFactor;

  double bounds[6];
  renderer->ComputeVisiblePropBounds(bounds);
  double centre[3] = {0, 0, 0};
  // With nothing visible the bounds come back with minimum above maximum, and the pivot stays at
  // the world origin.
  if (bounds[0] <= bounds[1] && bounds[2] <= bounds[3] && bounds[4] <= bounds[5]) {
    centre[0] = (bounds[0] + bounds[1]) / 2;
    centre[1] = (bounds[2] + bounds[3]) / 2;
    centre[2] = (bounds[4] + bounds[5]) / 2;
  }
  // A centre more than 100 units from the world origin is dropped for the origin itself: (80, 80,
  // 0) is about 113 away.
  if (std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]) > 100)
    centre[0] = centre[1] = centre[2] = 0;

  vtkCamera* camera = renderer->GetActiveCamera();
  double focal[3];
  camera->GetFocalPoint(focal);
  // Azimuth and Elevation orbit the focal point, so the pivot stands in for it until the real one,
  // saved in focal, has been turned as well.
  camera->SetFocalPoint(centre);
  camera->OrthogonalizeViewUp();
  double up[3];
  // Azimuth turns about this view-up vector, so it is read before the orbit changes it.
  camera->GetViewUp(up);

  camera->Azimuth(azimuth);
  camera->Elevation(elevation);
  camera->OrthogonalizeViewUp();

  RotateAbout(focal, centre, up, azimuth);
  vtkMatrix4x4* view = camera->GetViewTransformMatrix();
  // The negated first row of the view matrix is the axis Elevation turned about; that turn leaves
  // its own axis in place, so it can still be read afterwards.
  double right[3] = {-view->GetElement(0, 0), -view->GetElement(0, 1), -view->GetElement(0, 2)};
  RotateAbout(focal, centre, right, elevation);
  camera->SetFocalPoint(focal);

  if (this->AutoAdjustCameraClippingRange) renderer->ResetCameraClippingRange();
  if (rwi->GetLightFollowCamera()) renderer->UpdateLightsGeometryToFollowCamera();
  rwi->Render();
}
