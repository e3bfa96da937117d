/*
 * Prepares meshes for the polishing kernels, measures them, and runs the older grinding chain on
 * them. The measuring functions work from the cell lists, except MaintainedLinks, which asks the
 * mesh for its stored links so that they can be compared with RebuiltLinks. RunOlderPolishingStep
 * changes the given mesh in place and hands one cell list from kernel to kernel: the walked cells
 * go into the subdivision, and the subdivided cells go into projection and smoothing.
 */
#include "PolishingMeshFixture.h"

#include <algorithm>
#include <cmath>

#include <vtkCellData.h>
#include <vtkCleanPolyData.h>
#include <vtkFloatArray.h>
#include <vtkIdList.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPoints.h>

#include "VtkExtendClass/vtkVkSmoothPolyDataFilter.h"
#include "prepare/CSphericProjection.h"
#include "prepare/CSubdivideCells.h"
#include "prepare/CTravelingMeshesWithinRadius.h"

namespace molvra::test {

PolishingMesh PreparePolishingMesh(vtkSmartPointer<vtkPolyData> mesh) {
  vtkNew<vtkFloatArray> areas;
  areas->SetNumberOfTuples(mesh->GetNumberOfCells());
  areas->Fill(-1.0);
  mesh->GetCellData()->SetScalars(areas);
  auto locator = vtkSmartPointer<vtkMergePoints>::New();
  vtkNew<vtkPoints> points;
  // The merger stores its points in the mesh's own precision, so coordinates are not rounded on
  // the way in.
  points->SetDataType(mesh->GetPoints()->GetDataType());
  locator->InitPointInsertion(points, mesh->GetBounds());
  // InsertNextPoint appends without looking for duplicates, so point i gets id i even where two
  // mesh points coincide. A merging insert would shift the ids that follow.
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) locator->InsertNextPoint(mesh->GetPoint(i));
  return {mesh, locator};
}

std::map<std::pair<vtkIdType, vtkIdType>, int> EdgeUse(vtkPolyData* mesh) {
  std::map<std::pair<vtkIdType, vtkIdType>, int> use;
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(c, npts, pts);
    for (vtkIdType i = 0; i < npts; ++i) {
      const vtkIdType a = pts[i], b = pts[(i + 1) % npts];
      // The smaller id goes first, so an edge walked from 7 to 3 in one triangle and from 3 to 7
      // in its neighbour is counted twice under {3, 7}.
      ++use[{std::min(a, b), std::max(a, b)}];
    }
  }
  return use;
}

double BorderLength(vtkPolyData* mesh) {
  double length = 0.0;
  for (const auto& [edge, count] : EdgeUse(mesh)) {
    if (count != 1) continue;
    double a[3], b[3];
    mesh->GetPoint(edge.first, a);
    mesh->GetPoint(edge.second, b);
    length += std::sqrt(vtkMath::Distance2BetweenPoints(a, b));
  }
  return length;
}

double TriangleArea(vtkPolyData* mesh, vtkIdType cell) {
  vtkIdType npts;
  const vtkIdType* pts;
  mesh->GetCellPoints(cell, npts, pts);
  double a[3], b[3], c[3], u[3], v[3], n[3];
  mesh->GetPoint(pts[0], a);
  mesh->GetPoint(pts[1], b);
  mesh->GetPoint(pts[2], c);
  vtkMath::Subtract(b, a, u);
  vtkMath::Subtract(c, a, v);
  vtkMath::Cross(u, v, n);
  // The cross product's length is the area of the parallelogram on the two sides, hence the half.
  // A collapsed triangle gives 0.
  return 0.5 * vtkMath::Norm(n);
}

double TotalArea(vtkPolyData* mesh) {
  double area = 0.0;
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) area += TriangleArea(mesh, c);
  return area;
}

std::map<vtkIdType, std::set<vtkIdType>> RebuiltLinks(vtkPolyData* mesh) {
  std::map<vtkIdType, std::set<vtkIdType>> links;
  // Naming the key creates an empty set, so points without cells appear too and the map has the
  // same keys as MaintainedLinks.
  for (vtkIdType p = 0; p < mesh->GetNumberOfPoints(); ++p) links[p];
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(c, npts, pts);
    for (vtkIdType i = 0; i < npts; ++i) links[pts[i]].insert(c);
  }
  return links;
}

std::map<vtkIdType, std::set<vtkIdType>> MaintainedLinks(vtkPolyData* mesh) {
  std::map<vtkIdType, std::set<vtkIdType>> links;
  for (vtkIdType p = 0; p < mesh->GetNumberOfPoints(); ++p) {
    vtkIdType n;
    vtkIdType* cells;
    // This reads the link table, so BuildLinks must have run on the mesh before.
    mesh->GetPointCells(p, n, cells);
    links[p].insert(cells, cells + n);
  }
  return links;
}

vtkIdType RunOlderPolishingStep(vtkPolyData* target, const OlderPolishingStep& step) {
  vtkSmartPointer<vtkPolyData> mesh = target;
  const PolishingMesh prepared = PreparePolishingMesh(mesh);
  mesh->BuildCells();
  mesh->BuildLinks();

  CTravelingMeshesWithinRadius traveler;
  traveler.m_Center = step.point;
  traveler.m_Radius = step.radius;
  traveler.m_Mesh = mesh;
  traveler.Update();

  CSubdivideCells subdivider;
  subdivider.m_Mesh = mesh;
  subdivider.m_PointLocator = prepared.locator;
  subdivider.SetCellIdsOfDivisionArea(traveler.GetTraveledCellIds());
  subdivider.SetAreaThreshold(step.areaThreshold);
  subdivider.Update();
  vtkSmartPointer<vtkIdList> area = subdivider.GetCellIdsOfDivisionArea();

  if (step.type != PolishingSmooth) {
    const CVector3d normal = traveler.GetAverageNormal();
    CSphericProjection projection;
    projection.m_Mesh = mesh;
    projection.SetCellIds(area);
    projection.SetCenter(step.point);
    // The dome gets half the radius of the walked area.
    projection.SetRadius(step.radius * 0.5);
    projection.SetDirection(step.type == PolishingRise ? normal : -normal);
    projection.SetStrength(step.strength);
    projection.Update();
  }

  vtkNew<vtkVkSmoothPolyDataFilter> smooth;
  smooth->SetInputData(mesh);
  smooth->SetNumberOfIterations(15);
  smooth->SetRelaxationFactor(0.05);
  smooth->BoundarySmoothingOff();
  smooth->FeatureEdgeSmoothingOff();
  smooth->SmoothCellIds = area;
  smooth->Update();
  // Only the smoothed points are copied back, under the same ids in the filter's output and the
  // mesh; the rest keep their exact coordinates.
  for (vtkIdType k = 0; k < smooth->SmoothPointIds->GetNumberOfIds(); ++k) {
    const vtkIdType id = smooth->SmoothPointIds->GetId(k);
    mesh->GetPoints()->SetPoint(id, smooth->GetOutput()->GetPoint(id));
  }
  mesh->GetPoints()->Modified();

  vtkNew<vtkCleanPolyData> clean;
  clean->SetInputData(mesh);
  clean->PointMergingOn();
  clean->Update();
  // Merging points can renumber them, so the cell and link tables are built again after the copy.
  mesh->DeepCopy(clean->GetOutput());
  mesh->Modified();
  mesh->BuildCells();
  mesh->BuildLinks();
  // The list still holds ids from before the cleaning, so only its length is used.
  return area->GetNumberOfIds();
}

}  // namespace molvra::test
