/*
 * Provides mesh steps that measure angles across edges, select folded regions, propose smoothed
 * positions and remove very short edges and flat triangles. ComputeEdgeAngles fills a table by
 * edge index, CollectSpikeFaces reads it into a pair of marks and face list, and GrowTwoRings
 * extends that same pair. Angles come from the stored face normals, which must be current.
 * CollapseShortEdges and FixCapTriangles end by compacting the mesh, so tables, marks, lists and
 * handles made earlier no longer fit it afterwards.
 */
#include "tessmend/NoiseTools.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace tessmend {

using Mesh = TessmendMesh;
using Vec3 = OpenMesh::Vec3f;

namespace {

constexpr size_t kMinFacesForAngles = 10;
constexpr int kMaxFindingPasses = 100;

// Gives 0 for a flat edge and pi for a face folded back onto its neighbour. Without the clamp, a
// dot product rounded to just above 1 would make acos return NaN.
float AngleBetween(const Vec3& n0, const Vec3& n1) { return std::acos(std::clamp(n0 | n1, -1.0f, 1.0f)); }

float EdgeAngle(const Mesh& mesh, Mesh::EdgeHandle e) {
  const auto f0 = mesh.face_handle(mesh.halfedge_handle(e, 0));
  const auto f1 = mesh.face_handle(mesh.halfedge_handle(e, 1));
  // With a face missing on one side there is no angle; -1 marks that, as real angles start at 0.
  if (!f0.is_valid() || !f1.is_valid()) return -1.0f;
  return AngleBetween(mesh.normal(f0), mesh.normal(f1));
}

// Accepts the invalid handle found on the open side of a boundary edge. The mark keeps a face from
// entering the list twice.
void MarkAndAppend(Mesh::FaceHandle f, FaceMarks& marks, FaceList& faces) {
  if (f.is_valid() && !marks[f.idx()]) {
    marks[f.idx()] = true;
    faces.push_back(f.idx());
  }
}

Vec3 Normalized(const Vec3& v) {
  // Zero-length sides give an undefined (NaN) direction on purpose.
  return v / v.norm();
}

}  // namespace

bool IsBoundaryEdge(const Mesh& mesh, Mesh::EdgeHandle e) {
  return !mesh.face_handle(mesh.halfedge_handle(e, 0)).is_valid() ||
         !mesh.face_handle(mesh.halfedge_handle(e, 1)).is_valid();
}

void ComputeEdgeAngles(const Mesh& mesh, EdgeAngleTable& angles) {
  angles.assign(mesh.n_edges(), -1.0f);
  // Small meshes keep -1 throughout the table, so CollectSpikeFaces selects nothing in them.
  if (mesh.n_faces() < kMinFacesForAngles) return;
  for (auto e : mesh.all_edges()) {
    if (IsSkipped(mesh.status(e))) continue;
    angles[e.idx()] = EdgeAngle(mesh, e);
  }
}

// Refreshes just the edges of the listed faces, so their normals must be updated first and the
// table must already cover their edges. Boundary edges keep the value they had.
void UpdateEdgeAngles(const Mesh& mesh, const FaceList& faces, EdgeAngleTable& angles) {
  for (int fi : faces)
    for (auto h : mesh.fh_range(Mesh::FaceHandle(fi))) {
      const auto e = mesh.edge_handle(h);
      if (!IsBoundaryEdge(mesh, e)) angles[e.idx()] = EdgeAngle(mesh, e);
    }
}

void CollectSpikeFaces(const Mesh& mesh, const EdgeAngleTable& angles, double foldAngle, double sharpAngle,
                       FaceMarks& marks, FaceList& faces) {
  // The test against 0 keeps edges without an angle out, whatever threshold the caller passes.
  auto folded = [&](Mesh::EdgeHandle e) {
    const float a = angles[e.idx()];
    return a >= 0.0f && static_cast<double>(a) > foldAngle;
  };
  auto sharp = [&](Mesh::EdgeHandle e) {
    const float a = angles[e.idx()];
    return a >= 0.0f && static_cast<double>(a) > sharpAngle;
  };
  // Deleted faces and vertices have no reliable connectivity to walk.
  for (auto f : mesh.all_faces()) {
    if (mesh.status(f).deleted()) continue;
    int j = 0, k = 0;
    for (auto h : mesh.fh_range(f)) {
      const auto e = mesh.edge_handle(h);
      j += folded(e) ? 1 : 0;
      k += sharp(e) ? 1 : 0;
    }
    // A triangle is taken when all three of its edges are folded, or when a single one is sharp.
    if (j > 2 || k > 0) MarkAndAppend(f, marks, faces);
  }
  for (auto e : mesh.all_edges()) {
    if (!sharp(e)) continue;
    MarkAndAppend(mesh.face_handle(mesh.halfedge_handle(e, 0)), marks, faces);
    MarkAndAppend(mesh.face_handle(mesh.halfedge_handle(e, 1)), marks, faces);
  }
  for (auto v : mesh.all_vertices()) {
    if (mesh.status(v).deleted()) continue;
    int foldedEdges = 0;
    for (auto h : mesh.voh_range(v)) foldedEdges += folded(mesh.edge_handle(h)) ? 1 : 0;
    // Three or more folded edges meeting at a vertex suggest a tip, so its whole fan is taken,
    // including faces that are flat by themselves.
    if (foldedEdges > 2)
      for (auto f : mesh.vf_range(v)) MarkAndAppend(f, marks, faces);
  }
}

// Faces already in the list must be marked, or they would be added again.
void GrowTwoRings(const Mesh& mesh, FaceList& faces, FaceMarks& marks) {
  size_t begin = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // The end is fixed before the loop because MarkAndAppend lengthens the list meanwhile. From
    // one starting face, the first pass visits entry 0 and the second only the faces that the
    // first added. Indexing also stays valid when the list reallocates.
    const size_t end = faces.size();
    for (size_t i = begin; i < end; ++i)
      for (auto corner : mesh.fv_range(Mesh::FaceHandle(faces[i])))
        for (auto f : mesh.vf_range(corner)) MarkAndAppend(f, marks, faces);
    begin = end;
  }
}

// Only proposes a position and leaves the mesh alone. An inner vertex goes to the mean of its
// neighbours, its own position not counted; a boundary vertex is steered by its boundary
// neighbours so that the rim is not drawn inwards by all the others.
Vec3 SmoothedPosition(const Mesh& mesh, Mesh::VertexHandle v) {
  const Vec3& p = mesh.point(v);
  if (!mesh.is_boundary(v)) {
    Vec3 sum(0.0f, 0.0f, 0.0f);
    int count = 0;
    for (auto w : mesh.vv_range(v)) {
      sum += mesh.point(w);
      ++count;
    }
    return count > 0 ? sum / static_cast<float>(count) : p;
  }

  std::vector<Mesh::VertexHandle> rim;
  Vec3 s(0.0f, 0.0f, 0.0f);
  // This tests the neighbour, not the edge to it, so a vertex across an inner edge counts too and
  // rim can hold more than two.
  for (auto w : mesh.vv_range(v))
    if (mesh.is_boundary(w)) {
      rim.push_back(w);
      s += (p + mesh.point(w)) * 0.5f;
    }
  const size_t t = rim.size();
  // The mean of the midpoints lies halfway between v and the mean of its rim neighbours. For v at
  // the origin and neighbours (3,0,0), (0,3,0) and (-3,0,0) it is (0,0.5,0).
  if (t >= 3) return s / static_cast<float>(t);
  if (t < 2) {
    std::cout << "maybe an error occur" << std::endl;
    return p;
  }

  // A boundary edge has a face on one side only, so the opposite halfedge is tried when the first
  // has none.
  auto faceOf = [&](Mesh::VertexHandle w) {
    const auto h = mesh.find_halfedge(v, w);
    const auto f = mesh.face_handle(h);
    return f.is_valid() ? f : mesh.face_handle(mesh.opposite_halfedge_handle(h));
  };
  if (faceOf(rim[0]) == faceOf(rim[1])) {
    const Vec3 u1 = Normalized(p - mesh.point(rim[0]));
    const Vec3 u2 = Normalized(p - mesh.point(rim[1]));
    // A cosine below the limit means a wide corner, which stays put. A narrower one is cut back:
    // with v at the origin and neighbours (2,0,0) and (0,2,0), the result is (0.5,0.5,0). A
    // zero-length side gives NaN, fails this test and is averaged as well.
    if ((u1 | u2) < kWideCornerCosine) return p;
    return s * 0.5f;
  }
  // The two rim edges lie in different faces: pull v halfway towards the
  // third corner of the face that holds the first rim edge leaving v.
  auto h = mesh.find_halfedge(v, rim[0]);
  if (!mesh.face_handle(h).is_valid()) h = mesh.find_halfedge(v, rim[1]);
  if (!mesh.face_handle(h).is_valid()) return p;
  // h leaves v, so the halfedge before it in the triangle arrives at v from the third corner.
  const auto x = mesh.from_vertex_handle(mesh.prev_halfedge_handle(h));
  return (p + mesh.point(x)) * 0.5f;
}

// Lengths are cached by edge index, which stays valid during the loop because deleting only marks
// elements until garbage_collection.
int CollapseShortEdges(Mesh& mesh, double minEdgeLength, bool alwaysReport) {
  std::vector<float> length(mesh.n_edges(), 0.0f);
  auto edgeLength = [&](Mesh::EdgeHandle e) {
    const auto h = mesh.halfedge_handle(e, 0);
    return (mesh.point(mesh.to_vertex_handle(h)) - mesh.point(mesh.from_vertex_handle(h))).norm();
  };
  for (auto e : mesh.all_edges())
    if (!IsSkipped(mesh.status(e))) length[e.idx()] = edgeLength(e);

  int findingPasses = 0;
  int collapses = 0;
  std::vector<Mesh::EdgeHandle> around;
  // Passes repeat because a collapse moves edge ends and can make further edges short. The cap
  // bounds the work if short edges keep turning up.
  while (findingPasses < kMaxFindingPasses) {
    bool found = false;
    for (auto e : mesh.all_edges()) {
      if (IsSkipped(mesh.status(e)) || static_cast<double>(length[e.idx()]) > minEdgeLength) continue;
      found = true;
      const auto h0 = mesh.halfedge_handle(e, 0);
      const auto h1 = mesh.halfedge_handle(e, 1);
      const auto q0 = mesh.to_vertex_handle(h0);
      const auto q1 = mesh.to_vertex_handle(h1);
      // Gathered before the collapse, while both fans can still be walked; afterwards the
      // surviving edges among them are measured again.
      around.clear();
      for (auto h : mesh.voh_range(q0)) around.push_back(mesh.edge_handle(h));
      for (auto h : mesh.voh_range(q1)) around.push_back(mesh.edge_handle(h));
      // h1 runs q0 -> q1 and removes q0; h0 removes q1.
      const auto h = mesh.valence(q0) > mesh.valence(q1) ? h1 : h0;
      // The end with the higher valence is removed: with 7 at q0 and 4 at q1, h1 is chosen and q0
      // goes. On a tie q1 goes. The remaining end keeps its position.
      if (mesh.is_collapse_ok(h)) {
        mesh.collapse(h);
        ++collapses;
        for (auto a : around)
          if (!mesh.status(a).deleted()) length[a.idx()] = edgeLength(a);
      } else {
        // Where a collapse would break the connectivity, the edge is deleted with its faces, which
        // leaves a gap. This is not counted in the return value.
        mesh.delete_edge(e, true);
      }
    }
    if (!found) break;
    ++findingPasses;
  }
  mesh.garbage_collection();
  if (collapses > 0 || alwaysReport)
    std::cout << "remove iter1:" << findingPasses << " removesize:" << collapses << std::endl;
  return collapses;
}

void FixCapTriangles(Mesh& mesh, float cornerAngle, double minEdgeLength, bool stage2Report) {
  std::vector<Mesh::FaceHandle> around;
  for (auto v : mesh.all_vertices()) {
    if (mesh.status(v).deleted() || !mesh.halfedge_handle(v).is_valid()) continue;
    // The faces are copied first, since flips and collapses below would upset a circulator running
    // around v.
    around.assign(mesh.vf_begin(v), mesh.vf_end(v));
    for (auto f : around) {
      // Checked again for each face, because deleting a face below can also delete v once it is
      // isolated.
      if (mesh.status(f).deleted() || mesh.status(v).deleted()) continue;
      Mesh::VertexHandle others[2];
      int n = 0;
      bool hasV = false;
      for (auto c : mesh.fv_range(f)) {
        if (c == v)
          hasV = true;
        else if (n < 2)
          others[n++] = c;
      }
      // An earlier repair around v may have flipped v out of this face.
      if (!hasV || n != 2) continue;
      const auto a = others[0];
      const auto b = others[1];
      const Vec3& pv = mesh.point(v);
      const Vec3& pa = mesh.point(a);
      const Vec3& pb = mesh.point(b);
      const float angle = std::acos(Normalized(pv - pa) | Normalized(pv - pb));
      // A zero-length side makes the angle NaN; the comparison is then false, so the triangle goes
      // on to the height test instead of being skipped.
      if (cornerAngle > angle) continue;
      // Twice the area divided by the base ab. For a (0,0,0), b (10,0,0) and v (5,0.0005,0) this
      // is 0.005 / 10 = 0.0005, which a minimum of 0.001 lets through to the repair.
      const float height = ((pa - pv) % (pb - pv)).norm() / (pa - pb).norm();
      if (static_cast<double>(height) > minEdgeLength) continue;
      const auto hab = mesh.find_halfedge(a, b);
      if (!hab.is_valid()) continue;
      const auto eab = mesh.edge_handle(hab);
      // The flip replaces ab by an edge from v to the corner beyond it. Moving v to the middle of
      // the old edge then gives the flat triangle some area.
      if (mesh.is_flip_ok(eab)) {
        mesh.flip(eab);
        mesh.set_point(v, (pa + pb) * 0.5f);
        continue;
      }
      // hab runs from a to b and would remove a, so here too the end with the higher valence goes.
      const auto h = mesh.valence(a) > mesh.valence(b) ? hab : mesh.opposite_halfedge_handle(hab);
      if (mesh.is_collapse_ok(h)) {
        mesh.collapse(h);
      } else {
        // Last resort when neither flip nor collapse is possible; vertices left without a face are
        // deleted too.
        mesh.delete_face(f, true);
        if (stage2Report) std::cout << "test:======================================" << std::endl;
      }
    }
  }
  mesh.garbage_collection();
  if (stage2Report) std::cout << "remove iter2:" << 0 << " removesize:" << 0 << std::endl;
}

}  // namespace tessmend
