#pragma once

#include <map>
#include <set>
#include <utility>

#include <vtkMergePoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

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

}  // namespace molvra::test
