#pragma once

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

// Grows a root onto a crown that is open at its gum line, so that crown and
// root make one closed tooth mesh. The root leaves the crown's rim (the
// crown's own boundary loop nearest the given boundary line, so the two
// share points), runs along the direction for rootLength times the crown's
// height above the rim, narrows linearly to sectionScale of the rim's size at
// scaleAt of its length and closes in a rounded apex. The crown's triangles
// are kept as they are; the root's follow their orientation. One instance per
// generation; not shared between threads.
class KORVEL_API CVirtualRoot {
 public:
  void SetInputData(vtkPolyData* crown) { m_crown = crown; }
  void SetBoundaryLine(vtkPoints* boundary) { m_boundary = boundary; }
  // direction: from the crown into the root. axis: the tooth's second axis;
  // recorded, the shape needs only the direction.
  void SetDirection(const CVector3d& direction, const CVector3d& axis) {
    m_direction = direction;
    m_axis = axis;
  }
  void SetRootLength(double rootLength) { m_rootLength = rootLength; }
  void SetRootScale(double sectionScale, double scaleAt) {
    m_sectionScale = sectionScale;
    m_scaleAt = scaleAt;
  }
  // Recorded with the result; the shape comes from the crown and the settings.
  void SetToothID(int toothId) { m_toothId = toothId; }
  // Relaxes the root's points (never the crown's) so that its rings run smoothly.
  void SetIsSmooth(bool smooth) { m_smooth = smooth; }

  // Builds the output. A crown without a rim, a zero direction or a missing
  // crown gives a copy of the crown (empty for none) and false.
  bool Update();
  vtkSmartPointer<vtkPolyData> GetOutputData() const { return m_output; }
  int GetToothID() const { return m_toothId; }

 private:
  vtkSmartPointer<vtkPolyData> m_crown;
  vtkSmartPointer<vtkPoints> m_boundary;
  CVector3d m_direction{0, 0, -1};
  CVector3d m_axis{0, 1, 0};
  double m_rootLength = 2.0;
  double m_sectionScale = 0.6;
  double m_scaleAt = 0.7;
  int m_toothId = -1;
  bool m_smooth = false;
  vtkSmartPointer<vtkPolyData> m_output = vtkSmartPointer<vtkPolyData>::New();
};
