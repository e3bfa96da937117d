#pragma once

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

// Grows a root onto a crown that is open at its gum line, so that crown and
// root make one closed tooth mesh. The root leaves the crown's rim (the
// crown's own boundary loop nearest the given boundary line, so the two share
// points) and is lofted in rings that shrink towards an apex at the rim's
// centroid + direction x rootLength x the crown's height above the rim. On the
// way the rings narrow to s1 of the rim's size along the reference axis and
// to s2 across it, then close in a rounded apex. Crown points and triangles
// come first in the output, unchanged; the root's triangles follow their
// orientation, and the whole is turned outwards when the crown faced inwards.
// One instance per generation; instances share nothing, so any number may run
// at once on different threads (the crown is only read).
class KORVEL_API CVirtualRoot {
 public:
  void SetInputData(vtkPolyData* crown) { m_crown = crown; }
  void SetBoundaryLine(vtkPoints* boundary) { m_boundary = boundary; }
  // direction: from the crown into the root. axis: the tooth's reference axis
  // (its second one); only its part across the direction counts.
  void SetDirection(const CVector3d& direction, const CVector3d& axis) {
    m_direction = direction;
    m_axis = axis;
  }
  void SetRootLength(double rootLength) { m_rootLength = rootLength; }
  // s1 along the reference axis, s2 across it (both of the rim's size).
  void SetRootScale(double s1, double s2) {
    m_scaleAlongAxis = s1;
    m_scaleAcrossAxis = s2;
  }
  // Recorded with the result; the shape comes from the crown and the settings.
  void SetToothID(int toothId) { m_toothId = toothId; }
  // Smooths the root's own points (windowed sinc); the rim and the crown stay.
  void SetIsSmooth(bool smooth) { m_smooth = smooth; }

  // Builds the output. A crown without a rim, a zero direction or a missing
  // crown gives a copy of the crown's triangles (empty for none) and false.
  bool Update();
  vtkSmartPointer<vtkPolyData> GetOutputData() const { return m_output; }
  int GetToothID() const { return m_toothId; }

 private:
  vtkSmartPointer<vtkPolyData> m_crown;
  vtkSmartPointer<vtkPoints> m_boundary;
  CVector3d m_direction{0, 0, -1};
  CVector3d m_axis{0, 1, 0};
  double m_rootLength = 2.0;
  double m_scaleAlongAxis = 0.6;
  double m_scaleAcrossAxis = 0.7;
  int m_toothId = -1;
  bool m_smooth = false;
  vtkSmartPointer<vtkPolyData> m_output = vtkSmartPointer<vtkPolyData>::New();
};
