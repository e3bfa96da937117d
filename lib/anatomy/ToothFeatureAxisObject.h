#pragma once

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AxisObjectBase.h"
#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class vtkRenderer;

// The handle on the selected tooth of the feature block: two strips (parts 0
// and 1) that slide the FACC plane along the edge direction and three rings
// (9 torque, 10 tipping, 11 edge rotation). It only draws and reports the
// grip; the block makes the edits. Axes are in the tooth's crown frame.
class MOLVRALIB_API ToothFeatureAxisObject : public AxisObjectBase {
 public:
  // Builds every grip hidden on the renderer (not owned) and its picker.
  explicit ToothFeatureAxisObject(vtkRenderer* renderer);
  ~ToothFeatureAxisObject();

  // New grips replace the old ones in the map, the picker and the renderer.
  void CreateAxis() override;
  // Every grip hidden; no render (the caller renders).
  void HideAxis() override;
  // Shows the ring whose turning axis points at the viewer and the strip
  // that faces the viewer better; no axis along the view keeps the rings.
  void UpdateAxisVisibility() override;

  // Poses the grips at position with the axes (crown frame), then moves them
  // by the tooth transform (null: the pose alone).
  void UpdateAxisTransform(const CVector3d& position, const CVector3d& axis1, const CVector3d& axis2,
                           const CVector3d& axis3, vtkSmartPointer<vtkTransform> toothTransform);
  void SetShowViewAxisStrip(bool on) { m_ShowViewAxisStrip = on; }

  CVector3d GetAxis1() const { return m_Axis1; }
  CVector3d GetAxis2() const { return m_Axis2; }
  CVector3d GetAxis3() const { return m_Axis3; }

 private:
  void BuildGrips();
  void ResetClippingRange();

  CVector3d m_Axis1{1, 0, 0};
  CVector3d m_Axis2{0, 1, 0};
  CVector3d m_Axis3{0, 0, 1};
  bool m_ShowViewAxisStrip = false;
};
