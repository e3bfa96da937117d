#pragma once

#include <map>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AxisObjectBase.h"
#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class CoordinateSystem;
class vtkRenderer;

// The handle of one tooth: arms, plane handles and arcs on the chosen point
// of the tooth frame, three discs on each point of the frame (parts 0-20).
class MOLVRALIB_API ToothAxisObject : public AxisObjectBase {
 public:
  // Builds every part hidden on the renderer (not owned).
  explicit ToothAxisObject(vtkRenderer* renderer);

  void UpdateAxisVisibility() override;

  // Places the handle on point kind of the frame and then by placement (the
  // tooth actor's user transform; may be null). cs is required.
  void UpdateAxisTransform(CoordinateSystem* cs, int kind, vtkSmartPointer<vtkTransform> placement);
  // The pose of the frame at its first point, placement included.
  void GetPartTransform(vtkSmartPointer<vtkTransform> out);
  void SetPartSwitchEnable(bool on) { m_partSwitch = on; }
  void SetAdjustCoordinateMode(bool on) { m_adjustMode = on; }
  void SetPointKind(int kind) { m_pointKind = kind; }
  int GetPointKind() const { return m_pointKind; }
  // Moves every part by t after its current placement.
  void ConcatenateTransform(vtkSmartPointer<vtkTransform> t);
  // The discs of point kind 1, 2 or 3; empty for any other kind.
  void GetPointDiscs(int kind, std::map<int, vtkSmartPointer<vtkActor>>& out) const;

 private:
  CVector3d m_axes[3];
  int m_pointKind = 0;
  bool m_adjustMode = false;
  bool m_partSwitch = true;
};
