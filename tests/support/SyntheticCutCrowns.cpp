/*
 * Cuts one tooth's crown out as an open surface together with its border loop. CutCrownFromJaw
 * selects triangles by the requested border, working in the tooth's own coordinates, and the cut
 * pieces are trimmed until their rim is simple. Assemble then copies the used points into a new
 * mesh and traces the border on it. A piece without exactly one rim loop ends in an exception
 * instead of a partial result. SignedVolume is a separate measure of a mesh's orientation and
 * size.
 */
#include "tests/support/SyntheticCutCrowns.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCleanPolyData.h>
#include <vtkClipPolyData.h>
#include <vtkDoubleArray.h>
#include <vtkPointData.h>
#include <vtkTriangleFilter.h>

namespace molvra::test {

namespace {

using Tri = std::array<vtkIdType, 3>;

// A point in the tooth's frame: x, y and z along axes 1, 2 and 3 from the origin, and theta the
// angle about axis 3, from axis 1 towards axis 2.
struct Local {
  double x, y, z, theta;
};

Local ToLocal(const SyntheticTooth& t, const double p[3]) {
  const CVector3d r = CVector3d(p) - t.origin;
  Local l{r.DotVector(t.axis1), r.DotVector(t.axis2), r.DotVector(t.axis3), 0};
  // The angle jumps from pi to -pi on one side of the tooth, but CutHeight uses whole multiples of
  // it, so the cut stays continuous there.
  l.theta = std::atan2(l.y, l.x);
  return l;
}

// The wavy height above the gum line where the cut runs.
double CutHeight(double theta) { return 1.0 + 0.45 * std::sin(3 * theta) + 0.25 * std::cos(5 * theta + 1.0); }

std::vector<Tri> Triangles(vtkPolyData* mesh) {
  std::vector<Tri> out;
  auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    // Other polygons are skipped, so a mesh with quads must be triangulated first.
    if (n == 3) out.push_back({ids[0], ids[1], ids[2]});
  }
  return out;
}

std::uint64_t Key(vtkIdType u, vtkIdType v) {
  // Sorting makes the key independent of direction: (7, 3) and (3, 7) both give 3 in the high half
  // and 7 in the low half. Point ids must fit in 32 bits.
  if (u > v) std::swap(u, v);
  return (static_cast<std::uint64_t>(u) << 32) | static_cast<std::uint32_t>(v);
}

// The triangles connected (through shared edges) to `seed`.
std::vector<Tri> Component(const std::vector<Tri>& tris, std::size_t seed) {
  // Triangles that touch only at a point share no key here, so they count as separate pieces.
  std::map<std::uint64_t, std::vector<std::size_t>> byEdge;
  for (std::size_t t = 0; t < tris.size(); ++t)
    for (int k = 0; k < 3; ++k) byEdge[Key(tris[t][k], tris[t][(k + 1) % 3])].push_back(t);
  std::vector<bool> seen(tris.size(), false);
  std::vector<std::size_t> stack{seed};
  // Marked when pushed, not when popped, so no triangle enters the stack twice. The seed must be a
  // valid index into the list.
  seen[seed] = true;
  std::vector<Tri> out;
  while (!stack.empty()) {
    const std::size_t t = stack.back();
    stack.pop_back();
    out.push_back(tris[t]);
    for (int k = 0; k < 3; ++k)
      for (std::size_t o : byEdge[Key(tris[t][k], tris[t][(k + 1) % 3])])
        if (!seen[o]) seen[o] = true, stack.push_back(o);
  }
  return out;
}

// Drops triangles until the piece is a disc with one rim: no triangle with
// two rim edges (a spike) and no point with more than two rim edges (a bow tie).
std::vector<Tri> MakeDisc(std::vector<Tri> tris) {
  // Dropping a triangle exposes new rim edges, so the counts are rebuilt and the test repeated
  // until a pass removes nothing. Within a pass all triangles are judged by the same counts.
  for (int pass = 0; pass < 200; ++pass) {
    std::map<std::uint64_t, int> uses;
    for (const Tri& t : tris)
      for (int k = 0; k < 3; ++k) ++uses[Key(t[k], t[(k + 1) % 3])];
    // An edge used once lies on the rim and counts for both its ends. A point on a simple rim has
    // 2; a point where two fans meet has 4.
    std::map<vtkIdType, int> rimEdges;
    for (const auto& [key, count] : uses)
      if (count == 1)
        ++rimEdges[static_cast<vtkIdType>(key >> 32)], ++rimEdges[static_cast<vtkIdType>(key & 0xffffffffu)];
    std::vector<Tri> kept;
    bool changed = false;
    for (const Tri& t : tris) {
      int open = 0;
      bool bowTie = false;
      for (int k = 0; k < 3; ++k) {
        if (uses[Key(t[k], t[(k + 1) % 3])] == 1) ++open;
        if (rimEdges[t[k]] > 2) bowTie = true;
      }
      // At a bow tie only triangles with a rim edge go, which eats the piece back from the outside
      // and leaves inner triangles for a later pass.
      if (open >= 2 || (bowTie && open >= 1)) {
        changed = true;
        continue;
      }
      kept.push_back(t);
    }
    tris.swap(kept);
    if (!changed) return tris;
  }
  throw std::runtime_error("cut crown: no disc");
}

// The rim as one loop in the order of the triangles' own edges.
std::vector<vtkIdType> Rim(const std::vector<Tri>& tris) {
  std::map<std::uint64_t, int> uses;
  for (const Tri& t : tris)
    for (int k = 0; k < 3; ++k) ++uses[Key(t[k], t[(k + 1) % 3])];
  // Maps the start of each rim edge to its end, which relies on consistent winding. Triangles (0,
  // 1, 2) and (0, 2, 3) share edge 0-2, leaving 0 to 1, 1 to 2, 2 to 3 and 3 to 0.
  std::map<vtkIdType, vtkIdType> next;
  for (const Tri& t : tris)
    for (int k = 0; k < 3; ++k)
      if (uses[Key(t[k], t[(k + 1) % 3])] == 1) next[t[k]] = t[(k + 1) % 3];
  if (next.empty()) throw std::runtime_error("cut crown: no rim");
  std::vector<vtkIdType> loop;
  vtkIdType at = next.begin()->first;
  // The size limit stops a walk that has entered a cycle without its starting point.
  do {
    loop.push_back(at);
    at = next.at(at);
  } while (at != loop.front() && loop.size() <= next.size());
  // A closed walk that missed some rim edges means there is another loop, such as a hole.
  if (loop.size() != next.size()) throw std::runtime_error("cut crown: more than one rim");
  return loop;
}

CutCrown Assemble(vtkPoints* source, const std::vector<Tri>& tris, const SyntheticTooth& tooth) {
  // Points are numbered in order of first use, so unused points of the source do not reach the
  // crown.
  std::map<vtkIdType, vtkIdType> renumber;
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  for (const Tri& t : tris) {
    vtkIdType ids[3];
    for (int k = 0; k < 3; ++k) {
      auto found = renumber.find(t[k]);
      if (found == renumber.end()) {
        double x[3];
        source->GetPoint(t[k], x);
        found = renumber.emplace(t[k], points->InsertNextPoint(x)).first;
      }
      ids[k] = found->second;
    }
    cells->InsertNextCell(3, ids);
  }
  CutCrown out;
  out.crown = vtkSmartPointer<vtkPolyData>::New();
  out.crown->SetPoints(points);
  out.crown->SetPolys(cells);
  out.border = vtkSmartPointer<vtkPoints>::New();
  out.border->SetDataTypeToDouble();
  // Traced on the renumbered crown, in double precision throughout, so border points match crown
  // vertices exactly.
  for (vtkIdType id : Rim(Triangles(out.crown))) {
    double x[3];
    points->GetPoint(id, x);
    out.border->InsertNextPoint(x);
  }
  out.rootDirection = -tooth.axis3;
  out.axis2 = tooth.axis2;
  return out;
}

// The jaw's triangles near the tooth (inside a cylinder around its long axis)
// connected to the one at its tip: the tooth's own crown within the jaw.
std::vector<Tri> CrownInJaw(vtkPolyData* jaw, const SyntheticTooth& tooth, bool (*keep)(const Local&)) {
  const std::vector<Tri> all = Triangles(jaw);
  std::vector<Tri> near;
  std::size_t seed = 0;
  double best = -1e300;
  // The radius is the full crown width, about twice what the crown needs, so parts of neighbours
  // may be caught; Component leaves out those not joined by shared edges.
  const double reach = tooth.width;
  for (const Tri& t : all) {
    double c[3] = {0, 0, 0};
    for (vtkIdType id : t) {
      double x[3];
      jaw->GetPoint(id, x);
      for (int k = 0; k < 3; ++k) c[k] += x[k] / 3.0;
    }
    const Local l = ToLocal(tooth, c);
    if (std::hypot(l.x, l.y) > reach || !keep(l)) continue;
    const double offTip = -(CVector3d(c) - tooth.tip).Length();
    // The distance is negated, so the largest value is the nearest centroid. The seed is taken
    // before the push and so indexes `near`, not `all`.
    if (offTip > best) best = offTip, seed = near.size();
    near.push_back(t);
  }
  if (near.empty()) throw std::runtime_error("cut crown: nothing near the tooth");
  return Component(near, seed);
}

std::size_t TriangleAtTip(vtkPolyData* mesh, const std::vector<Tri>& tris, const SyntheticTooth& tooth) {
  std::size_t seed = 0;
  double best = 1e300;
  for (std::size_t t = 0; t < tris.size(); ++t) {
    double x[3];
    // One corner is enough, as the seed only has to lie on the piece that holds the tip.
    mesh->GetPoint(tris[t][0], x);
    const double off = (CVector3d(x) - tooth.tip).Length();
    if (off < best) best = off, seed = t;
  }
  return seed;
}

}  // namespace

const char* CrownBorderName(CrownBorder border) {
  switch (border) {
    case CrownBorder::kGumLine:
      return "gum line";
    case CrownBorder::kStaircase:
      return "staircase";
    case CrownBorder::kWavyClip:
      return "wavy clip";
  }
  return "?";
}

CutCrown CutCrownFromJaw(const SyntheticJaw& jaw, int toothId, CrownBorder border) {
  const SyntheticTooth& tooth = jaw.teeth.at(toothId);
  switch (border) {
    case CrownBorder::kGumLine: {
      // Uses the tooth's own crown mesh, not the jaw's, so its existing edge is the border and no
      // trimming is done.
      const std::vector<Tri> tris = Triangles(tooth.crown);
      return Assemble(tooth.crown->GetPoints(), tris, tooth);
    }
    case CrownBorder::kStaircase: {
      // Whole triangles are kept or dropped by their centroid, so the rim follows mesh edges in
      // steps. The cut height stays within 0.3 and 1.7, as its waves add at most 0.45 + 0.25 to
      // either side of 1.
      const std::vector<Tri> tris =
          CrownInJaw(jaw.mesh, tooth, [](const Local& l) { return l.z > CutHeight(l.theta); });
      return Assemble(jaw.mesh->GetPoints(), MakeDisc(tris), tooth);
    }
    case CrownBorder::kWavyClip: {
      // The tooth's crown in the jaw with a little margin below the cut, then
      // clipped by the wavy height through its triangles.
      const std::vector<Tri> tris =
          CrownInJaw(jaw.mesh, tooth, [](const Local& l) { return l.z > CutHeight(l.theta) - 1.2; });
      // Assemble traces a rim here too, so this untrimmed piece must already have a single loop.
      // It also gives the piece its own points, so the scalars set below leave the jaw alone.
      CutCrown piece = Assemble(jaw.mesh->GetPoints(), tris, tooth);
      auto height = vtkSmartPointer<vtkDoubleArray>::New();
      height->SetName("above");
      for (vtkIdType i = 0; i < piece.crown->GetNumberOfPoints(); ++i) {
        double x[3];
        piece.crown->GetPoint(i, x);
        const Local l = ToLocal(tooth, x);
        // Positive above the cut, and the clip at 0 keeps that side. New points come from linear
        // interpolation along edges, so they follow the wave closely but not exactly.
        height->InsertNextValue(l.z - CutHeight(l.theta));
      }
      piece.crown->GetPointData()->SetScalars(height);
      auto clip = vtkSmartPointer<vtkClipPolyData>::New();
      clip->SetInputData(piece.crown);
      clip->SetValue(0.0);
      clip->Update();
      // Clipping a triangle can leave a quad, which Triangles would skip, opening a hole.
      auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
      triangles->SetInputConnection(clip->GetOutputPort());
      auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
      clean->SetInputConnection(triangles->GetOutputPort());
      clean->SetTolerance(1e-4);  // drops the slivers where the cut grazes a point
      clean->Update();
      vtkPolyData* clipped = clean->GetOutput();
      const std::vector<Tri> cut = Triangles(clipped);
      std::vector<Tri> solid;
      // Merging points can make two corners of a triangle equal; such a triangle would upset the
      // edge counts.
      for (const Tri& t : cut)
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) solid.push_back(t);
      // The piece at the tip is isolated first, since loose fragments would bring rims of their
      // own and make Rim throw.
      return Assemble(clipped->GetPoints(), MakeDisc(Component(solid, TriangleAtTip(clipped, solid, tooth))), tooth);
    }
  }
  throw std::runtime_error("cut crown: unknown border");
}

// Sums the signed tetrahedra from the coordinate origin to each triangle: (1, 0, 0), (0, 1, 0),
// (0, 0, 1) gives 1/6. A closed mesh with outward winding comes out positive wherever it stands;
// for an open one the result depends on the origin.
double SignedVolume(vtkPolyData* mesh) {
  double volume = 0.0;
  for (const Tri& t : Triangles(mesh)) {
    double a[3], b[3], c[3];
    mesh->GetPoint(t[0], a);
    mesh->GetPoint(t[1], b);
    mesh->GetPoint(t[2], c);
    volume +=
        (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])) /
        6.0;
  }
  return volume;
}

}  // namespace molvra::test
