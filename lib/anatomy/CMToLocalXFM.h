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
  // applied to the direction in single precision, then normalised).
  void GetLocalXAxis(CVector3d& axis);
  void GetLocalYAxis(CVector3d& axis);
  void GetLocalZAxis(CVector3d& axis);
  // Origin of the local frame in world coordinates.
  void GetLocalOrigin(CVector3d& origin);

 protected:
  CMToLocalXFM() = default;
  ~CMToLocalXFM() override = default;

 private:
  void LocalDirection(int index, CVector3d& axis);
  CMToLocalXFM(const CMToLocalXFM&) = delete;
  void operator=(const CMToLocalXFM&) = delete;
};
