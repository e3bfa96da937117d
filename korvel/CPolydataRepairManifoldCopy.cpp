// A copy of a mesh made an oriented manifold without any geometric test:
// repeated faces kept once, each piece oriented the way most of it ran,
// points split where fans meet.
#include <algorithm>
#include <array>
#include <vector>

#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "korvel/CPolydataMethods.h"
#include "korvel/CPolydataRepairSoup.h"

using namespace repair_soup;

namespace {

// Orients each piece of a soup without repeated triangles the way most of its
// triangles ran and splits the points where it is no manifold: the pieces
// are walked across the edges of exactly two triangles (an edge where the
// walk meets itself turned is cut), and at each point every fan of
// triangles joined across such edges but the largest gets a copy of the
// point. Returns the number of copies appended to `points`.
std::size_t OrientAndSplit(std::vector<SoupPoint>& points, std::vector<Tri>& tris) {
  const Adjacency adj = BuildAdjacency(tris);
  std::vector<std::array<char, 3>> cut(tris.size(), {0, 0, 0});
  std::vector<char> flip(tris.size(), 0), seen(tris.size(), 0);
  std::vector<int> queue, members;
  for (int seed = 0; seed < static_cast<int>(tris.size()); ++seed) {
    if (seen[seed]) continue;
    seen[seed] = 1;
    queue.assign(1, seed);
    members.clear();
    std::size_t flips = 0;
    for (std::size_t first = 0; first < queue.size(); ++first) {
      const int f = queue[first];
      members.push_back(f);
      for (int k = 0; k < 3; ++k) {
        const int g = adj.neighbour[f][k];
        if (g < 0 || cut[f][k]) continue;
        // Consistent neighbours run the shared edge in opposite directions.
        const char want = adj.sameDirection[f][k] ? !flip[f] : flip[f];
        if (!seen[g]) {
          seen[g] = 1;
          flip[g] = want;
          flips += want;
          queue.push_back(g);
        } else if (flip[g] != want) {
          cut[f][k] = 1;
          for (int m = 0; m < 3; ++m)
            if (adj.neighbour[g][m] == f) cut[g][m] = 1;
        }
      }
    }
    if (2 * flips > members.size())
      for (int f : members) flip[f] = !flip[f];
  }
  // The fans are walked over the corners as they were read (the edge numbers
  // of the walk), the flips applied after.
  const std::size_t pointCount = points.size();
  const PointTriangles at = TrianglesAtPoints(tris, pointCount);
  const std::vector<int>& incident = at.incident;
  std::size_t copies = 0;
  std::vector<int> fan, fanSize, stack;
  for (std::size_t v = 0; v < pointCount; ++v) {
    const int begin = at.offsets[v], end = at.offsets[v + 1];
    if (end - begin < 2) continue;
    const int fans = WalkFans(
        tris, adj, at, v, [&cut](int f, int k) { return !cut[f][k]; }, fan, fanSize, stack);
    if (fans < 2) continue;
    const int keep = static_cast<int>(std::max_element(fanSize.begin(), fanSize.end()) - fanSize.begin());
    std::vector<int> copyOf(fans, -1);
    for (int i = begin; i < end; ++i) {
      const int id = fan[i - begin];
      if (id == keep) continue;
      if (copyOf[id] < 0) {
        copyOf[id] = static_cast<int>(points.size());
        points.push_back(points[v]);
        ++copies;
      }
      for (int& corner : tris[incident[i]])
        if (corner == static_cast<int>(v)) corner = copyOf[id];
    }
  }
  for (std::size_t f = 0; f < tris.size(); ++f)
    if (flip[f]) std::swap(tris[f][1], tris[f][2]);
  return copies;
}

// Whether the triangles form an oriented manifold: each edge used once or
// twice in opposite directions, and no point where two fans meet.
bool IsOrientedManifoldSoup(const std::vector<Tri>& tris, std::size_t pointCount) {
  const Adjacency adj = BuildAdjacency(tris);
  if (adj.nonManifoldEdges) return false;
  for (std::size_t f = 0; f < tris.size(); ++f)
    for (int k = 0; k < 3; ++k)
      if (adj.neighbour[f][k] >= 0 && adj.sameDirection[f][k]) return false;
  std::vector<char> out(pointCount, 0);
  for (std::uint64_t e : adj.boundaryEdges)
    if (out[e >> 32]++) return false;
  return true;
}

}  // namespace

namespace repair_soup {

void MendSoup(std::vector<SoupPoint>& points, std::vector<Tri>& tris) {
  // The index work in linear passes (CGAL's soup functions cost several
  // times as much on a scan).
  RemoveRepeatedTriangles(tris);
  if (!tris.empty()) OrientAndSplit(points, tris);
}

void OrientSoup(std::vector<SoupPoint>& points, std::vector<Tri>& tris) {
  std::vector<Point> cgalPoints;
  cgalPoints.reserve(points.size());
  for (const SoupPoint& p : points) cgalPoints.emplace_back(p[0], p[1], p[2]);
  std::vector<std::array<std::size_t, 3>> soup;
  soup.reserve(tris.size());
  for (const Tri& t : tris) soup.push_back({std::size_t(t[0]), std::size_t(t[1]), std::size_t(t[2])});
  PMP::orient_polygon_soup(cgalPoints, soup);
  tris.clear();
  for (const auto& t : soup) tris.push_back({static_cast<int>(t[0]), static_cast<int>(t[1]), static_cast<int>(t[2])});
  // Points it appends are copies of points split.
  for (std::size_t v = points.size(); v < cgalPoints.size(); ++v)
    points.push_back({cgalPoints[v].x(), cgalPoints[v].y(), cgalPoints[v].z()});
}

}  // namespace repair_soup

vtkSmartPointer<vtkPolyData> CPolydataMethods::OrientedManifoldCopy(vtkPolyData* mesh) {
  if (!mesh || !mesh->GetPoints() || !mesh->GetPolys()) return nullptr;
  std::vector<SoupPoint> points(static_cast<std::size_t>(mesh->GetNumberOfPoints()));
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
    mesh->GetPoint(i, points[static_cast<std::size_t>(i)].data());
  std::vector<Tri> tris;
  tris.reserve(static_cast<std::size_t>(mesh->GetPolys()->GetNumberOfCells()));
  {
    const auto count = static_cast<vtkIdType>(points.size());
    auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
    for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
      vtkIdType n;
      const vtkIdType* ids;
      it->GetCurrentCell(n, ids);
      if (n != 3 || std::any_of(ids, ids + 3, [count](vtkIdType id) { return id < 0 || id >= count; })) continue;
      tris.push_back({static_cast<int>(ids[0]), static_cast<int>(ids[1]), static_cast<int>(ids[2])});
    }
  }
  const std::size_t read = points.size();
  MendSoup(points, tris);
  if (tris.empty()) return nullptr;
  if (!IsOrientedManifoldSoup(tris, points.size())) OrientSoup(points, tris);

  // The copies are appended; the other points keep their exact coordinates.
  std::vector<vtkIdType> newId(points.size(), -1);
  vtkIdType used = 0;
  for (const Tri& t : tris)
    for (int v : t)
      if (newId[v] < 0) newId[v] = used++;
  auto out = vtkSmartPointer<vtkPoints>::New();
  out->SetDataType(mesh->GetPoints()->GetDataType());
  out->SetNumberOfPoints(used);
  for (std::size_t v = 0; v < points.size(); ++v) {
    if (newId[v] < 0) continue;
    if (v < read)
      out->SetPoint(newId[v], mesh->GetPoint(static_cast<vtkIdType>(v)));
    else
      out->SetPoint(newId[v], points[v].data());
  }
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->AllocateExact(static_cast<vtkIdType>(tris.size()), static_cast<vtkIdType>(tris.size() * 3));
  for (const Tri& t : tris) {
    const vtkIdType ids[3] = {newId[t[0]], newId[t[1]], newId[t[2]]};
    polys->InsertNextCell(3, ids);
  }
  auto result = vtkSmartPointer<vtkPolyData>::New();
  result->SetPoints(out);
  result->SetPolys(polys);
  return result;
}
