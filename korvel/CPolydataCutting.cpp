// Rims, cutting lines and two-part marking of CPolydataMethods.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellData.h>
#include <vtkCellType.h>
#include <vtkIdList.h>
#include <vtkIdTypeArray.h>
#include <vtkIntArray.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataConnectivityFilter.h>

#include "korvel/CPolydataMethods.h"
#include "korvel/CellWalk.h"

namespace {

std::uint64_t EdgeKey(vtkIdType u, vtkIdType v) {
  if (u > v) std::swap(u, v);
  return (static_cast<std::uint64_t>(u) << 32) | static_cast<std::uint32_t>(v);
}

// The polygons of a mesh as point lists, read once.
std::vector<std::vector<vtkIdType>> Polygons(vtkPolyData* mesh) {
  std::vector<std::vector<vtkIdType>> polygons;
  vtkCellArray* polys = mesh ? mesh->GetPolys() : nullptr;
  if (!polys) return polygons;
  polygons.reserve(static_cast<std::size_t>(polys->GetNumberOfCells()));
  ForEachCell(polys, [&](vtkIdType n, const vtkIdType* ids) { polygons.emplace_back(ids, ids + n); });
  return polygons;
}

vtkIdType NearestPoint(vtkPolyData* mesh, vtkPointLocator* locator, const double p[3]) {
  return locator ? locator->FindClosestPoint(p) : mesh->FindPoint(const_cast<double*>(p));
}

// Point neighbours over polygon edges, with the edge lengths.
using Neighbours = std::vector<std::vector<std::pair<vtkIdType, double>>>;

Neighbours EdgeGraph(vtkPolyData* mesh, const std::vector<std::vector<vtkIdType>>& polygons) {
  Neighbours graph(static_cast<std::size_t>(mesh->GetNumberOfPoints()));
  // An edge shared by two polygons is entered twice; the search does not mind.
  for (const auto& p : polygons)
    for (std::size_t k = 0; k < p.size(); ++k) {
      const vtkIdType u = p[k], v = p[(k + 1) % p.size()];
      if (u == v) continue;
      double a[3], b[3];
      mesh->GetPoint(u, a);
      mesh->GetPoint(v, b);
      const double length = std::sqrt(vtkMath::Distance2BetweenPoints(a, b));
      graph[u].emplace_back(v, length);
      graph[v].emplace_back(u, length);
    }
  return graph;
}

// Shortest path over the edges from `from` to `to` (A*, straight-line
// distance as the estimate), both ends included; empty when unreachable.
std::vector<vtkIdType> EdgePath(vtkPolyData* mesh, const Neighbours& graph, vtkIdType from, vtkIdType to) {
  if (from == to) return {from};
  double target[3];
  mesh->GetPoint(to, target);
  auto estimate = [&](vtkIdType v) {
    double p[3];
    mesh->GetPoint(v, p);
    return std::sqrt(vtkMath::Distance2BetweenPoints(p, target));
  };
  std::unordered_map<vtkIdType, double> cost{{from, 0.0}};
  std::unordered_map<vtkIdType, vtkIdType> cameFrom;
  using Item = std::pair<double, vtkIdType>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  open.emplace(estimate(from), from);
  while (!open.empty()) {
    const auto [f, v] = open.top();
    open.pop();
    if (v == to) break;
    const double g = cost[v];
    if (f > g + estimate(v) + 1e-12) continue;  // an outdated entry
    for (const auto& [w, length] : graph[v]) {
      const double candidate = g + length;
      auto it = cost.find(w);
      if (it == cost.end() || candidate < it->second) {
        cost[w] = candidate;
        cameFrom[w] = v;
        open.emplace(candidate + estimate(w), w);
      }
    }
  }
  if (!cameFrom.count(to)) return {};
  std::vector<vtkIdType> path{to};
  while (path.back() != from) path.push_back(cameFrom[path.back()]);
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

namespace {

// Boundary neighbours of v through the mesh's links: `next` those w with
// the boundary edge v -> w in its polygon's order, else those with w -> v.
std::vector<vtkIdType> BoundaryNeighbours(vtkPolyData* mesh, vtkIdType v, bool next, vtkIdList* scratch) {
  std::vector<vtkIdType> found;
  vtkIdType ncells;
  vtkIdType* cells;
  mesh->GetPointCells(v, ncells, cells);
  for (vtkIdType c = 0; c < ncells; ++c) {
    const int type = mesh->GetCellType(cells[c]);
    if (type != VTK_TRIANGLE && type != VTK_QUAD && type != VTK_POLYGON) continue;
    vtkIdType n;
    const vtkIdType* pts;
    mesh->GetCellPoints(cells[c], n, pts);
    for (vtkIdType k = 0; k < n; ++k) {
      if (pts[k] != v) continue;
      const vtkIdType w = next ? pts[(k + 1) % n] : pts[(k + n - 1) % n];
      if (w == v) continue;
      mesh->GetCellEdgeNeighbors(cells[c], v, w, scratch);
      if (scratch->GetNumberOfIds() == 0) found.push_back(w);
    }
  }
  return found;
}

}  // namespace

bool CPolydataMethods::FindPdBoundary(vtkPolyData* mesh, vtkIdType start, vtkIdList* ids, const CVector3d& direction,
                                      vtkPoints* rimPoints) {
  if (!ids) return false;
  ids->Reset();
  if (rimPoints) rimPoints->Reset();
  if (!mesh || start < 0 || start >= mesh->GetNumberOfPoints() || mesh->GetNumberOfPolys() == 0) return false;
  // A walk along the rim only: through the links (VTK 9.1 cannot tell whether
  // they exist, so they are built; rebuilding gives the same links).
  if (mesh->NeedToBuildCells()) mesh->BuildCells();
  mesh->BuildLinks();
  vtkNew<vtkIdList> scratch;

  // The first step: the boundary neighbour most along the direction; the
  // walk then keeps the orientation of that step.
  double s[3];
  mesh->GetPoint(start, s);
  const CVector3d from(s);
  vtkIdType first = -1;
  bool forwards = true;
  double best = -std::numeric_limits<double>::infinity();
  for (bool f : {true, false})
    for (vtkIdType w : BoundaryNeighbours(mesh, start, f, scratch)) {
      double p[3];
      mesh->GetPoint(w, p);
      const double along = (CVector3d(p) - from).UnitVector().DotVector(direction.UnitVector());
      if (along > best) best = along, first = w, forwards = f;
    }
  if (first < 0) return false;

  std::unordered_set<vtkIdType> visited{start};
  ids->InsertNextId(start);
  vtkIdType at = first;
  bool closed = false;
  const vtkIdType limit = mesh->GetNumberOfPoints();
  while (ids->GetNumberOfIds() < limit) {
    ids->InsertNextId(at);
    visited.insert(at);
    vtkIdType next = -1;
    for (vtkIdType w : BoundaryNeighbours(mesh, at, forwards, scratch)) {
      if (w == start && ids->GetNumberOfIds() > 2) {
        closed = true;
        break;
      }
      // Where several rims touch, the first one not yet walked.
      if (!visited.count(w)) {
        next = w;
        break;
      }
    }
    if (closed || next < 0) break;
    at = next;
  }
  if (rimPoints)
    for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i) rimPoints->InsertNextPoint(mesh->GetPoint(ids->GetId(i)));
  return closed;
}

vtkSmartPointer<vtkPolyData> CPolydataMethods::CalcCuttingLine(vtkPoints* loop, vtkPolyData* mesh,
                                                               vtkPointLocator* locator, int& count) {
  auto line = vtkSmartPointer<vtkPolyData>::New();
  count = 0;
  if (!loop || !mesh || mesh->GetNumberOfPoints() == 0) return line;
  // The mesh points nearest the loop points, without repeats in a row.
  std::vector<vtkIdType> anchors;
  for (vtkIdType i = 0; i < loop->GetNumberOfPoints(); ++i) {
    double p[3];
    loop->GetPoint(i, p);
    const vtkIdType id = NearestPoint(mesh, locator, p);
    if (id >= 0 && (anchors.empty() || anchors.back() != id)) anchors.push_back(id);
  }
  while (anchors.size() > 1 && anchors.back() == anchors.front()) anchors.pop_back();
  if (anchors.size() < 3) return line;

  const auto polygons = Polygons(mesh);
  const Neighbours graph = EdgeGraph(mesh, polygons);
  std::vector<vtkIdType> path;
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    const std::vector<vtkIdType> piece = EdgePath(mesh, graph, anchors[i], anchors[(i + 1) % anchors.size()]);
    if (piece.empty()) return line;  // the loop runs over unconnected parts
    path.insert(path.end(), piece.begin(), piece.end() - 1);
  }

  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  vtkNew<vtkIdTypeArray> meshIds;
  meshIds->SetName("MeshPointIds");
  vtkNew<vtkCellArray> cells;
  cells->InsertNextCell(static_cast<vtkIdType>(path.size() + 1));
  for (std::size_t i = 0; i < path.size(); ++i) {
    points->InsertNextPoint(mesh->GetPoint(path[i]));
    meshIds->InsertNextValue(path[i]);
    cells->InsertCellPoint(static_cast<vtkIdType>(i));
  }
  cells->InsertCellPoint(0);
  line->SetPoints(points);
  line->SetLines(cells);
  line->GetPointData()->AddArray(meshIds);
  count = static_cast<int>(path.size());
  return line;
}

void CPolydataMethods::MarkCellsTypeTwoPart(vtkPolyData* mesh, vtkPointLocator* locator, vtkPoints* line, int firstType,
                                            int secondType, bool swap) {
  if (!mesh) return;
  const auto polygons = Polygons(mesh);
  // Edges of the line (consecutive points, and the last back to the first)
  // are walls between the cells on their two sides.
  std::unordered_set<std::uint64_t> walls;
  if (line && line->GetNumberOfPoints() >= 2) {
    std::vector<vtkIdType> ids;
    for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) {
      double p[3];
      line->GetPoint(i, p);
      ids.push_back(NearestPoint(mesh, locator, p));
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const vtkIdType u = ids[i], v = ids[(i + 1) % ids.size()];
      if (u >= 0 && v >= 0 && u != v) walls.insert(EdgeKey(u, v));
    }
  }
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> cellsOfEdge;
  for (std::size_t c = 0; c < polygons.size(); ++c)
    for (std::size_t k = 0; k < polygons[c].size(); ++k)
      cellsOfEdge[EdgeKey(polygons[c][k], polygons[c][(k + 1) % polygons[c].size()])].push_back(c);

  // The part reached from the first polygon without crossing a wall gets the
  // first type, everything else the second.
  std::vector<char> reached(polygons.size(), 0);
  if (!polygons.empty()) {
    std::vector<std::size_t> front{0};
    reached[0] = 1;
    while (!front.empty()) {
      const std::size_t c = front.back();
      front.pop_back();
      for (std::size_t k = 0; k < polygons[c].size(); ++k) {
        const std::uint64_t key = EdgeKey(polygons[c][k], polygons[c][(k + 1) % polygons[c].size()]);
        if (walls.count(key)) continue;
        for (std::size_t n : cellsOfEdge[key])
          if (!reached[n]) reached[n] = 1, front.push_back(n);
      }
    }
  }
  if (swap) std::swap(firstType, secondType);
  // Types follow the mesh's cell order; vertices, lines and strips (before
  // the polygons in VTK's order) take the second type.
  const vtkIdType before = mesh->GetNumberOfVerts() + mesh->GetNumberOfLines();
  vtkNew<vtkIntArray> types;
  types->SetName("cellType");
  types->SetNumberOfComponents(1);
  types->SetNumberOfTuples(mesh->GetNumberOfCells());
  types->FillValue(secondType);
  for (std::size_t c = 0; c < polygons.size(); ++c)
    if (reached[c]) types->SetValue(before + static_cast<vtkIdType>(c), firstType);
  mesh->GetCellData()->RemoveArray("cellType");
  mesh->GetCellData()->AddArray(types);
  mesh->Modified();
}

bool CPolydataMethods::RepairPolyData(vtkPolyData* mesh, bool keepLargestPart) {
  if (!mesh) return false;
  bool changed = RepairPolyDataNew(mesh);
  if (!keepLargestPart || mesh->GetNumberOfPolys() == 0) return changed;
  vtkNew<vtkPolyDataConnectivityFilter> largest;
  largest->SetInputData(mesh);
  largest->SetExtractionModeToLargestRegion();
  largest->Update();
  if (largest->GetNumberOfExtractedRegions() <= 1) return changed;
  vtkNew<vtkPolyData> kept;
  kept->DeepCopy(largest->GetOutput());
  // The connectivity filter keeps every point; drop the unused ones.
  auto polys = Polygons(kept);
  std::vector<vtkIdType> newId(static_cast<std::size_t>(kept->GetNumberOfPoints()), -1);
  vtkNew<vtkPoints> points;
  points->SetDataType(kept->GetPoints()->GetDataType());
  vtkNew<vtkCellArray> cells;
  for (const auto& p : polys) {
    cells->InsertNextCell(static_cast<vtkIdType>(p.size()));
    for (vtkIdType id : p) {
      if (newId[id] < 0) newId[id] = points->InsertNextPoint(kept->GetPoint(id));
      cells->InsertCellPoint(newId[id]);
    }
  }
  mesh->Initialize();
  mesh->SetPoints(points);
  mesh->SetPolys(cells);
  mesh->Modified();
  return true;
}
