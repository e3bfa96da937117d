/*
 * Reads the axes and origin of the local frame out of the inverted matrix; the getters share
 * LocalColumn and differ in the index and the normalising.
 */
#include "core/CMToLocalXFM.h"

#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>

vtkStandardNewMacro(CMToLocalXFM);

CVector3d CMToLocalXFM::LocalColumn(int index) {
  Update();
  auto inverse = vtkSmartPointer<vtkMatrix4x4>::New();
  vtkMatrix4x4::Invert(GetMatrix(), inverse);
  float direction[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Index 3 sets w to 1, a point, so the translation counts; for 0 to 2 w stays 0 and only the
  // direction is mapped.
  direction[index] = 1.0f;
  float mapped[4];
  inverse->MultiplyPoint(direction, mapped);
  return CVector3d(mapped[0], mapped[1], mapped[2]);
}

CVector3d CMToLocalXFM::GetLocalXAxis(CVector3d& axis) { return axis = LocalColumn(0).UnitVector(); }
CVector3d CMToLocalXFM::GetLocalYAxis(CVector3d& axis) { return axis = LocalColumn(1).UnitVector(); }
CVector3d CMToLocalXFM::GetLocalZAxis(CVector3d& axis) { return axis = LocalColumn(2).UnitVector(); }
CVector3d CMToLocalXFM::GetLocalOrigin(CVector3d& origin) { return origin = LocalColumn(3); }
