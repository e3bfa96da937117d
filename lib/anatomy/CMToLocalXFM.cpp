/*
 * Finds the local frame's axes and origin in world coordinates by sending unit directions and the
 * zero point through the inverse matrix. The inverse goes into a separate matrix, so the transform
 * itself is not turned round.
 */
#include "anatomy/CMToLocalXFM.h"

#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>

vtkStandardNewMacro(CMToLocalXFM);

void CMToLocalXFM::LocalDirection(int index, CVector3d& axis) {
  Update();
  auto inverse = vtkSmartPointer<vtkMatrix4x4>::New();
  vtkMatrix4x4::Invert(GetMatrix(), inverse);
  // The fourth component is 0, so a shift in the matrix does not affect the direction.
  float direction[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  direction[index] = 1.0f;
  float mapped[4];
  inverse->MultiplyPoint(direction, mapped);
  axis.SetValue(mapped[0], mapped[1], mapped[2]);
  axis.Unit();
}

void CMToLocalXFM::GetLocalXAxis(CVector3d& axis) { LocalDirection(0, axis); }
void CMToLocalXFM::GetLocalYAxis(CVector3d& axis) { LocalDirection(1, axis); }
void CMToLocalXFM::GetLocalZAxis(CVector3d& axis) { LocalDirection(2, axis); }

void CMToLocalXFM::GetLocalOrigin(CVector3d& origin) {
  Update();
  auto inverse = vtkSmartPointer<vtkMatrix4x4>::New();
  vtkMatrix4x4::Invert(GetMatrix(), inverse);
  // Here the fourth component is 1, so the shift counts: a transform that only adds 5 to x has its
  // local origin at x = -5.
  double point[4] = {0.0, 0.0, 0.0, 1.0};
  double mapped[4];
  inverse->MultiplyPoint(point, mapped);
  origin.SetValue(mapped[0], mapped[1], mapped[2]);
}
