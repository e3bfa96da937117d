#pragma once

#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

// A world-to-local transform that can report its local frame in world
// coordinates; the mouth transform is one.
class MOLVRALIB_API CMToLocalXFM : public vtkTransform {
 public:
  static CMToLocalXFM* New();
  vtkTypeMacro(CMToLocalXFM, vtkTransform);

  // Unit x, y, z axis of the local frame in world coordinates (inverse matrix
  // applied to the direction in single precision, then normalised); written
  // into the argument and returned.
  CVector3d GetLocalXAxis(CVector3d& axis);
  CVector3d GetLocalYAxis(CVector3d& axis);
  CVector3d GetLocalZAxis(CVector3d& axis);
  // Origin of the local frame in world coordinates, in single precision too.
  CVector3d GetLocalOrigin(CVector3d& origin);

 protected:
  CMToLocalXFM() = default;
  ~CMToLocalXFM() override = default;

 private:
  // Column index of the inverse matrix (3 the origin) in single precision.
  CVector3d LocalColumn(int index);
  CMToLocalXFM(const CMToLocalXFM&) = delete;
  void operator=(const CMToLocalXFM&) = delete;
};
