#pragma once

#include <vector>

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

// One closed crown boundary per seed on a jaw scan. Every seed's region
// grows from the seed over the surface (nearest seed first, so neighbours
// split between them) while the surface stays convex; where it turns concave
// it only goes on downhill in curvature, so it stops at the bottom of the
// groove between crown and gum, or of the crease where two crowns touch. The
// region's outer border, smoothed and put back on the surface, is the line.
// The six reference points lie below the seeds; they give the crown side.
class KORVEL_API CCrownBoundaryLine {
 public:
  CCrownBoundaryLine();
  ~CCrownBoundaryLine();

  void SetArchPolyData(vtkSmartPointer<vtkPolyData> jaw) { m_jaw = jaw; }
  void SetSeedPoints(const std::vector<CVector3d>& seeds, const std::vector<CVector3d>& references);
  // False without a triangle mesh or seeds; a seed whose region stays empty
  // gets an empty line.
  bool Update();
  // Ordered points of a closed curve on the surface, owned by this object;
  // an empty set for an index out of range.
  vtkPoints* GetToothBoundaryPoints(int i);

 private:
  vtkSmartPointer<vtkPolyData> m_jaw;
  std::vector<CVector3d> m_seeds, m_references;
  std::vector<vtkSmartPointer<vtkPoints>> m_lines;
  vtkSmartPointer<vtkPoints> m_empty;
};
