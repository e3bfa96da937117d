#pragma once

#include <map>
#include <set>
#include <utility>

#include <vtkMergePoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "prepare/PolishingType.h"

namespace molvra::test {

// A mesh made ready for the polishing kernels as the repair block does it:
// an area cache of -1 per cell and a point merger holding every mesh point
// under its own id.
struct PolishingMesh {
  vtkSmartPointer<vtkPolyData> mesh;
  vtkSmartPointer<vtkMergePoints> locator;
};
PolishingMesh PreparePolishingMesh(vtkSmartPointer<vtkPolyData> mesh);

// Triangles per undirected edge, counted from the cells.
std::map<std::pair<vtkIdType, vtkIdType>, int> EdgeUse(vtkPolyData* mesh);
// Summed length of the edges only one triangle uses.
double BorderLength(vtkPolyData* mesh);
double TotalArea(vtkPolyData* mesh);
double TriangleArea(vtkPolyData* mesh, vtkIdType cell);
// The cells around each point, rebuilt from the cells alone.
std::map<vtkIdType, std::set<vtkIdType>> RebuiltLinks(vtkPolyData* mesh);
// The cells around each point as the mesh's own links answer.
std::map<vtkIdType, std::set<vtkIdType>> MaintainedLinks(vtkPolyData* mesh);

// The older grinding step's kernel chain on the mesh, in the repair block's
// order: prepare, walk the area, subdivide it to `areaThreshold`, lift it
// onto the dome (not for the smoothing type), smooth it locally, clean.
// Returns the number of cells of the subdivided area.
struct OlderPolishingStep {
  CVector3d point;
  double radius = 1.2;
  PolishingType type = PolishingSmooth;
  double strength = 0.5;
  double areaThreshold = 0.03;
};
vtkIdType RunOlderPolishingStep(vtkPolyData* mesh, const OlderPolishingStep& step);

}  // namespace molvra::test
