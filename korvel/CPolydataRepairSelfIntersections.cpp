// Self-intersection removal: CGAL's query on its half-edge mesh of the
// triangles (after the repeated and non-manifold ones are taken out), or, in
// a later pass with a memory of the clean triangles, a local check of the new
// ones only.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/box_intersection_d.h>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellData.h>
#include <vtkPolyData.h>

#include "korvel/CPolydataMethods.h"
#include "korvel/CPolydataRepairSoup.h"
#include "korvel/CSelfIntersectionMemory.h"
#include "korvel/CellWalk.h"
#include "korvel/SamePlace.h"

using namespace repair_soup;

namespace {

// Indices (into tris) of the triangles CGAL reports as self-intersecting or
// degenerate, on CGAL's slower soup path: non-manifold input is split by
// CGAL's soup orientation first; triangles that then only touch at a split
// point count as intersecting, which is what the repair wants gone.
std::vector<char> SoupSelfIntersections(const std::vector<Point>& points, const std::vector<Tri>& tris) {
  std::vector<char> bad(tris.size(), 0);
  Mesh mesh;
  {
    std::vector<Point> soupPoints(points);
    std::vector<std::vector<std::size_t>> soup;
    soup.reserve(tris.size());
    for (const Tri& t : tris) soup.push_back({std::size_t(t[0]), std::size_t(t[1]), std::size_t(t[2])});
    PMP::orient_polygon_soup(soupPoints, soup);
    mesh.clear();
    PMP::polygon_soup_to_polygon_mesh(soupPoints, soup, mesh);
    if (mesh.number_of_faces() != tris.size()) return bad;  // cannot map faces back; report nothing
  }
  std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
  PMP::self_intersections<Concurrency>(faces(mesh), mesh, std::back_inserter(pairs));
  for (const auto& pair : pairs) {
    bad[static_cast<std::size_t>(pair.first)] = 1;
    bad[static_cast<std::size_t>(pair.second)] = 1;
  }
  return bad;
}

// Indices (into tris) of the triangles to delete before the query or found
// by it. The triangles hold no repeated point; degenerate and repeated ones
// are flagged here, and those that keep the rest from being an oriented
// manifold (removed as MakeManifold removes them, on a copy that is also
// oriented) so that CGAL's query runs on its half-edge mesh.
std::vector<char> SelfIntersectingTriangles(const std::vector<Point>& points, const std::vector<Tri>& tris) {
  std::vector<char> bad(tris.size(), 0);
  const std::vector<int> first = FirstOverSamePoints(tris);
  for (std::size_t i = 0; i < tris.size(); ++i) {
    if (IsDegenerate(points, tris[i])) bad[i] = 1;
    if (first[i] >= 0 && first[i] != static_cast<int>(i)) bad[i] = bad[first[i]] = 1;
  }

  std::vector<Tri> query;
  std::vector<int> origin;
  for (std::size_t i = 0; i < tris.size(); ++i)
    if (!bad[i]) {
      query.push_back(tris[i]);
      origin.push_back(static_cast<int>(i));
    }
  if (IsOrientedManifold(query, points.size())) {
    // The soup is its own half-edge mesh: the query needs none built.
    const std::vector<char> meeting = MeetingTriangles(points, query);
    for (std::size_t f = 0; f < query.size(); ++f)
      if (meeting[f]) bad[origin[f]] = 1;
    return bad;
  }
  Mesh mesh;
  if (!BuildMesh(points, query, mesh)) {
    MakeManifold(query, points.size(), &origin);
    std::vector<char> kept(tris.size(), 0);
    for (int i : origin) kept[i] = 1;
    for (std::size_t i = 0; i < tris.size(); ++i)
      if (!kept[i]) bad[i] = 1;
    if (!BuildMesh(points, query, mesh)) {
      const std::vector<char> soup = SoupSelfIntersections(points, query);
      for (std::size_t f = 0; f < query.size(); ++f)
        if (soup[f]) bad[origin[f]] = 1;
      return bad;
    }
  }
  std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
  PMP::self_intersections<Concurrency>(faces(mesh), mesh, std::back_inserter(pairs));
  for (const auto& pair : pairs) {
    bad[origin[static_cast<std::size_t>(pair.first)]] = 1;
    bad[origin[static_cast<std::size_t>(pair.second)]] = 1;
  }
  return bad;
}

// A triangle's fingerprint from its corners' coordinates, the same whatever
// the corners' order or numbering.
std::uint64_t Fingerprint(const std::vector<Point>& points, const Tri& t) {
  std::array<const Point*, 3> corners = {&points[t[0]], &points[t[1]], &points[t[2]]};
  std::sort(corners.begin(), corners.end(), [](const Point* a, const Point* b) { return *a < *b; });
  std::uint64_t hash = 0x9e3779b97f4a7c15ull;
  for (const Point* p : corners)
    for (int a = 0; a < 3; ++a) {
      double c = (*p)[a];
      if (c == 0) c = 0;  // -0 and +0 alike
      std::uint64_t bits;
      std::memcpy(&bits, &c, sizeof bits);
      hash ^= bits + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
      hash ^= hash >> 31;
      hash *= 0xbf58476d1ce4e5b9ull;
    }
  return hash;
}

// Of triangles that were pairwise free of intersections, plus a few fresh
// ones: flags the fresh ones that are degenerate or meet any other triangle,
// and the triangles they meet.
std::vector<char> FreshTrianglesMeeting(const std::vector<Point>& points, const std::vector<Tri>& tris,
                                        const std::vector<char>& fresh) {
  std::vector<char> bad(tris.size(), 0);
  std::vector<Box> changed;
  for (std::size_t i = 0; i < tris.size(); ++i) {
    if (!fresh[i]) continue;
    changed.push_back(BoxOf(points, tris, i));
    if (IsDegenerate(points, tris[i])) bad[i] = 1;
  }
  if (changed.empty()) return bad;
  std::vector<Box> all = BoxesNear(points, tris, changed);
  CGAL::box_intersection_d(changed.begin(), changed.end(), all.begin(), all.end(), [&](const Box& a, const Box& b) {
    const std::size_t i = a.info(), j = b.info();
    if (i == j) return;
    if (TrianglesMeet(points, tris[i], tris[j])) bad[i] = bad[j] = 1;
  });
  return bad;
}

}  // namespace

vtkIdType CPolydataMethods::RemoveSelfIntersectionCells(vtkPolyData* mesh) {
  return RemoveSelfIntersectionCells(mesh, nullptr);
}

vtkIdType CPolydataMethods::RemoveSelfIntersectionCells(vtkPolyData* mesh, CSelfIntersectionMemory* memory) {
  if (!mesh || !mesh->GetPolys() || mesh->GetPolys()->GetNumberOfCells() == 0) {
    if (memory) memory->Clear();
    return 0;
  }
  // Cell ids of the triangles; polygons are numbered after vertices and lines.
  const vtkIdType polyOffset = (mesh->GetVerts() ? mesh->GetVerts()->GetNumberOfCells() : 0) +
                               (mesh->GetLines() ? mesh->GetLines()->GetNumberOfCells() : 0);
  std::vector<Tri> tris;
  std::vector<vtkIdType> cellOfTri;
  std::vector<vtkIdType> repeated;  // triangles over a repeated point are degenerate
  auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  vtkIdType index = 0;
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell(), ++index) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    if (n != 3) continue;
    if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) {
      repeated.push_back(polyOffset + index);
      continue;
    }
    tris.push_back({static_cast<int>(ids[0]), static_cast<int>(ids[1]), static_cast<int>(ids[2])});
    cellOfTri.push_back(polyOffset + index);
  }
  const std::vector<Point> points = ReadPoints(mesh);
  std::vector<char> bad;
  std::vector<std::uint64_t> fingerprints;
  if (memory) {
    // Each triangle's on its own: in slices, on the hardware threads.
    fingerprints.resize(tris.size());
    const std::size_t slices =
        std::max<std::size_t>(1, std::min<std::size_t>(std::thread::hardware_concurrency(), tris.size() / 16384));
    const auto slice = [&](std::size_t s) {
      for (std::size_t i = s * tris.size() / slices, end = (s + 1) * tris.size() / slices; i < end; ++i)
        fingerprints[i] = Fingerprint(points, tris[i]);
    };
    RunOnThreads(slices, slice);
  }
  if (memory && !memory->Empty()) {
    // Only worth it when few triangles are new since the last pass.
    std::vector<char> fresh(tris.size(), 0);
    std::vector<std::pair<std::uint64_t, std::size_t>> order;
    order.reserve(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i) order.emplace_back(fingerprints[i], i);
    same_place::SortByKey(order);
    // Both in order: one walk along the memory instead of a search per triangle.
    const std::vector<std::uint64_t>& known = memory->Fingerprints();
    std::size_t at = 0;
    for (const auto& [fingerprint, i] : order) {
      while (at < known.size() && known[at] < fingerprint) ++at;
      fresh[i] = at == known.size() || known[at] != fingerprint;
    }
    // A copy of a known triangle is no known triangle.
    for (std::size_t k = 1; k < order.size(); ++k)
      if (order[k].first == order[k - 1].first) fresh[order[k].second] = fresh[order[k - 1].second] = 1;
    std::size_t freshCount = 0;
    for (char f : fresh) freshCount += f;
    if (freshCount == 0)
      bad.assign(tris.size(), 0);
    else if (freshCount * 10 <= tris.size())
      bad = FreshTrianglesMeeting(points, tris, fresh);
  }
  if (bad.size() != tris.size()) bad = SelfIntersectingTriangles(points, tris);
  std::vector<vtkIdType> doomed(repeated);
  for (std::size_t i = 0; i < bad.size(); ++i)
    if (bad[i]) doomed.push_back(cellOfTri[i]);
  if (memory) {
    std::vector<std::uint64_t> clean;
    clean.reserve(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i)
      if (!bad[i]) clean.push_back(fingerprints[i]);
    memory->Replace(std::move(clean));
  }
  if (doomed.empty()) return 0;
  if (polyOffset == 0 && !(mesh->GetStrips() && mesh->GetStrips()->GetNumberOfCells() > 0) &&
      mesh->GetCellData()->GetNumberOfArrays() == 0) {
    // Triangles only, nothing riding on them: the kept ones copied straight
    // into a new array, what VTK's cell deletion gives at a fraction of its cost.
    std::vector<char> gone(static_cast<std::size_t>(mesh->GetPolys()->GetNumberOfCells()), 0);
    for (vtkIdType cell : doomed) gone[static_cast<std::size_t>(cell)] = 1;
    auto kept = vtkSmartPointer<vtkCellArray>::New();
    kept->AllocateExact(static_cast<vtkIdType>(gone.size() - doomed.size()),
                        mesh->GetPolys()->GetNumberOfConnectivityIds());
    vtkIdType cell = 0;
    ForEachCell(mesh->GetPolys(), [&](vtkIdType n, const vtkIdType* ids) {
      if (!gone[static_cast<std::size_t>(cell++)]) kept->InsertNextCell(n, ids);
    });
    mesh->DeleteCells();
    mesh->SetPolys(kept);
  } else {
    mesh->BuildCells();
    for (vtkIdType cell : doomed) mesh->DeleteCell(cell);
    mesh->RemoveDeletedCells();
    mesh->DeleteCells();  // the cell table no longer matches
  }
  mesh->Modified();
  return static_cast<vtkIdType>(doomed.size());
}
