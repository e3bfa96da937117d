/*
 * Removes spikes in three separate passes over one mesh. The cutting pass grows a small patch
 * around each suspicious face and deletes faces beside the short loops of the patch's rim; the
 * boundary pass rounds corners and drops badly connected vertices; the smoothing pass alternates
 * clean-up, smoothing and local remeshing until no spike is found or a bound is hit. Angles, marks
 * and face lists are indexed by element, so they are rebuilt after each garbage collection. The
 * limits are public fields that start at zero and must be set before a pass runs.
 */
#include "tessmend/SpikeRemover.h"

#include "tessmend/MeshTopology.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <iostream>

namespace tessmend {

using Mesh = TessmendMesh;
using Vec3 = OpenMesh::Vec3f;

namespace {

constexpr int kMaxSmoothingIterations = 20;
constexpr int kSmoothStepsPerIteration = 2;
// 120 degrees in radians.
constexpr float kCapCornerAngle = 2.0944f;
constexpr float kOneThird = 0.3333333f;  // one step below the nearest float to 1/3

// A vertex on one plain border has two such edges; more than two means that border loops meet
// there.
int BoundaryEdgesAround(const Mesh& mesh, Mesh::VertexHandle v) {
  int n = 0;
  for (auto h : mesh.voh_range(v)) n += IsBoundaryEdge(mesh, mesh.edge_handle(h)) ? 1 : 0;
  return n;
}

}  // namespace

void SpikeRemover::ComputeEdgeAngles(EdgeAngleTable& angles) { tessmend::ComputeEdgeAngles(mesh, angles); }

void SpikeRemover::CollectSpikeFaces(const EdgeAngleTable& angles, FaceMarks& marks, FaceList& faces) {
  tessmend::CollectSpikeFaces(mesh, angles, foldAngle, sharpAngle, marks, faces);
}

void SpikeRemover::GrowTwoRings(FaceList& faces, FaceMarks& marks) { tessmend::GrowTwoRings(mesh, faces, marks); }

void SpikeRemover::CutSpikes() {
  EdgeAngleTable angles;
  ComputeEdgeAngles(angles);
  FaceMarks marks(mesh.n_faces(), false);
  FaceList candidates;
  CollectSpikeFaces(angles, marks, candidates);
  GrowTwoRings(candidates, marks);

  // One set of stamps serves all candidates without being cleared, because each candidate writes
  // larger numbers than the ones before it.
  Stamps stamps;
  stamps.vertex.assign(mesh.n_vertices(), 0);
  stamps.edge.assign(mesh.n_edges(), 0);
  stamps.face.assign(mesh.n_faces(), 0);
  faceFlags.assign(mesh.n_faces(), false);
  // The tests only set flags, so each patch is measured on the same uncut mesh and the order of
  // the candidates cannot change its shape.
  for (size_t i = 0; i < candidates.size(); ++i)
    TestPatch(Mesh::FaceHandle(candidates[i]), stamps, static_cast<int>(i));

  for (auto f : mesh.all_faces())
    if (faceFlags[f.idx()] && !mesh.status(f).deleted()) mesh.delete_face(f, true);

  // Vertices where boundary loops meet would make the mesh non-manifold.
  bool removed = true;
  // Deleting a vertex with its faces opens new border around it, which can create another such
  // vertex, so the sweep repeats until one finds nothing.
  while (removed) {
    removed = false;
    for (auto v : mesh.all_vertices()) {
      if (IsSkipped(mesh.status(v))) continue;
      if (BoundaryEdgesAround(mesh, v) > 2) {
        mesh.delete_vertex(v, true);
        removed = true;
      }
    }
  }
  mesh.garbage_collection();
}

// Grows a region of faces from f across edges that have an end within the patch radius of its
// centre, then passes the region's rim to MarkShortLoops.
void SpikeRemover::TestPatch(Mesh::FaceHandle f, Stamps& stamps, int candidate) {
  // Candidate 0 stamps 1 and 2, candidate 1 stamps 3 and 4, and so on. A stamp below 'inside' is
  // left from an earlier candidate and counts as unvisited.
  const int inside = 2 * candidate + 1;
  const int outside = 2 * candidate + 2;

  Vec3 centre(0.0f, 0.0f, 0.0f);
  for (auto v : mesh.fv_range(f)) centre += mesh.point(v);
  centre *= kOneThird;

  auto classify = [&](Mesh::VertexHandle v) {
    int& stamp = stamps.vertex[v.idx()];
    if (stamp < inside) {
      const float d2 = (mesh.point(v) - centre).sqrnorm();
      stamp = static_cast<double>(d2) < patchRadiusSq ? inside : outside;
    }
  };
  auto hasInsideEnd = [&](Mesh::EdgeHandle e) {
    const auto h = mesh.halfedge_handle(e, 0);
    const auto a = mesh.to_vertex_handle(h);
    const auto b = mesh.from_vertex_handle(h);
    classify(a);
    classify(b);
    return stamps.vertex[a.idx()] == inside || stamps.vertex[b.idx()] == inside;
  };

  for (auto v : mesh.fv_range(f)) classify(v);
  std::deque<Mesh::EdgeHandle> queue;
  for (auto h : mesh.fh_range(f)) {
    const auto e = mesh.edge_handle(h);
    if (hasInsideEnd(e)) {
      queue.push_back(e);
      stamps.edge[e.idx()] = inside;
    }
  }
  stamps.face[f.idx()] = inside;

  std::vector<Mesh::EdgeHandle> seenOnce, seenTwice;
  while (!queue.empty()) {
    const auto e = queue.front();
    queue.pop_front();
    const auto f0 = mesh.face_handle(mesh.halfedge_handle(e, 0));
    const auto f1 = mesh.face_handle(mesh.halfedge_handle(e, 1));
    // The region cannot grow across a mesh border.
    if (!f0.is_valid() || !f1.is_valid()) continue;
    if (stamps.face[f0.idx()] == inside && stamps.face[f1.idx()] == inside) continue;
    // At least one side is still outside the region here; that is the face to take in.
    const auto g = stamps.face[f0.idx()] != inside ? f0 : f1;
    stamps.face[g.idx()] = inside;
    for (auto h : mesh.fh_range(g)) {
      const auto ge = mesh.edge_handle(h);
      int& stamp = stamps.edge[ge.idx()];
      // Already queued for this candidate.
      if (stamp == inside) continue;
      // Edges reaching into the sphere carry the growth on. The others are noted when first met; a
      // second meeting means that the faces on both sides have joined the region.
      if (hasInsideEnd(ge)) {
        queue.push_back(ge);
        stamp = inside;
      } else {
        (stamp == outside ? seenTwice : seenOnce).push_back(ge);
        stamp = outside;
      }
    }
  }
  // Restamping the edges met twice leaves the outside stamp on those met once, and these form the
  // rim.
  for (auto e : seenTwice) stamps.edge[e.idx()] = inside;
  std::vector<Mesh::EdgeHandle> boundary;
  for (auto e : seenOnce)
    if (stamps.edge[e.idx()] == outside) boundary.push_back(e);
  MarkShortLoops(boundary, stamps, candidate);
}

// Splits the rim into closed loops and flags the region's faces along each loop that holds at most
// half of the rim edges. The stamps double as visit marks: an edge changes from outside to inside
// once it has been walked.
void SpikeRemover::MarkShortLoops(const std::vector<Mesh::EdgeHandle>& boundary, Stamps& stamps, int candidate) {
  const int inside = 2 * candidate + 1;
  const int outside = 2 * candidate + 2;
  const int n = static_cast<int>(boundary.size());
  if (n == 0) return;
  auto inRegion = [&](Mesh::FaceHandle f) { return f.is_valid() && stamps.face[f.idx()] == inside; };

  std::vector<Mesh::EdgeHandle> loop;
  for (auto b : boundary) {
    if (stamps.edge[b.idx()] != outside) continue;
    auto h = mesh.halfedge_handle(b, 0);
    // The walk starts on the side away from the region and keeps to it, turning around each vertex
    // through faces that are not in the region.
    if (inRegion(mesh.face_handle(h))) h = mesh.halfedge_handle(b, 1);
    auto current = b;
    int j = 0;
    loop.clear();
    bool closed = false;
    while (true) {
      bool deadEnd = false;
      auto x = mesh.opposite_halfedge_handle(mesh.prev_halfedge_handle(h));
      while (true) {
        const auto xe = mesh.edge_handle(x);
        // A full turn back to the current edge found no unvisited rim edge, so the chain cannot
        // close. The edge is still stamped below, which keeps it from being tried again.
        if (xe == current) {
          deadEnd = true;
          break;
        }
        if (stamps.edge[xe.idx()] == outside) break;
        x = mesh.opposite_halfedge_handle(mesh.prev_halfedge_handle(x));
      }
      if (!deadEnd) {
        current = mesh.edge_handle(x);
        ++j;
        // The opposite halfedge lies on the outer side again, ready for the turn around the next
        // vertex.
        h = mesh.opposite_halfedge_handle(x);
      }
      stamps.edge[current.idx()] = inside;
      // A walk longer than the whole rim cannot be a simple loop, so this also bounds the loop.
      if (j > n || deadEnd) break;
      loop.push_back(current);
      // The start edge keeps its outside stamp until the walk comes round to it, so it can be
      // found again and closes the loop.
      if (current == b) {
        closed = true;
        break;
      }
    }
    if (!closed) continue;
    // With 20 rim edges in loops of 14 and 6, just the faces along the loop of 6 are flagged. A
    // rim that is one single loop flags nothing, since 12 of 12 is over half.
    if (static_cast<float>(j) > static_cast<float>(n) * 0.5f) continue;
    for (auto e : loop)
      for (int side = 0; side < 2; ++side) {
        const auto f = mesh.face_handle(mesh.halfedge_handle(e, side));
        if (inRegion(f)) faceFlags[f.idx()] = true;
      }
  }
}

void SpikeRemover::CleanBoundary() {
  // Every vertex is judged on the border as it came in, and the deletions wait
  // until the sweep is over: deleting a vertex exposes its neighbours, and
  // judging those again would eat a clean mesh band by band.
  std::vector<Mesh::VertexHandle> rim;
  std::vector<Mesh::VertexHandle> complex;
  for (auto v : mesh.all_vertices()) {
    if (IsSkipped(mesh.status(v)) || !mesh.is_boundary(v)) continue;
    rim.clear();
    bool hasInteriorNeighbour = false;
    const Vec3 p = mesh.point(v);
    Vec3 s(0.0f, 0.0f, 0.0f);
    for (auto w : mesh.vv_range(v)) {
      if (mesh.is_boundary(w)) {
        rim.push_back(w);
        // Sums the midpoints of the border edges; half the sum of two is the new position. A
        // corner at (0, 0) with neighbours (1, 0) and (0, 1) moves to (0.25, 0.25).
        s += (p + mesh.point(w)) * 0.5f;
      } else {
        hasInteriorNeighbour = true;
      }
    }
    if (rim.size() == 2) {
      Vec3 u1 = p - mesh.point(rim[0]);
      Vec3 u2 = p - mesh.point(rim[1]);
      u1 /= u1.norm();
      u2 /= u2.norm();
      // The dot product is the cosine of the corner: a right angle gives 0 and is moved, a
      // straight border gives -1 and stays.
      if ((u1 | u2) > kWideCornerCosine) mesh.set_point(v, s * 0.5f);
      continue;
    }
    // Isolated vertices go; so do vertices with more boundary neighbours than
    // the two along the border where border loops meet or the vertex sits in
    // a strip one triangle wide. A chord to another border vertex with surface
    // behind it (the ear at a grid corner) is clean and stays.
    if (rim.size() < 2 || BoundaryEdgesAround(mesh, v) > 2 || !hasInteriorNeighbour) complex.push_back(v);
  }
  // Deleting one vertex can take a listed neighbour with it once that has lost its last face,
  // hence the status check.
  for (auto v : complex)
    if (!mesh.status(v).deleted()) mesh.delete_vertex(v, true);
  mesh.garbage_collection();
}

// Each round cleans up, measures, smooths and remeshes. The deadline is checked just between
// rounds, so a round that has begun runs to its end.
void SpikeRemover::SmoothSpikes() {
  int iterations = 0;
  EdgeAngleTable angles;
  FaceMarks marks;
  FaceList faces;
  bool remaining = true;
  bool late = false;
  while (remaining && iterations < kMaxSmoothingIterations) {
    if (Clock::now() >= deadline) {
      late = true;
      break;
    }
    CollapseShortEdges();
    FixCapTriangles(kCapCornerAngle);
    // The two calls above collect garbage, so normals, angles, marks and faces are rebuilt in this
    // order. They stay valid until RemeshSpikeEdges collects garbage in its turn; the peeling in
    // between merely marks deletions.
    mesh.update_face_normals();
    ComputeEdgeAngles(angles);
    marks.assign(mesh.n_faces(), false);
    faces.clear();
    CollectSpikeFaces(angles, marks, faces);
    GrowTwoRings(faces, marks);
    PeelExposedFaces(faces, marks, angles);
    remaining = SmoothSpikeFaces(faces, angles);
    RemeshSpikeEdges(faces);
    ++iterations;
  }
  if (late)
    std::cerr << "RemoveNoise: time limit reached; spike smoothing stopped after " << iterations << " iterations"
              << std::endl;
  // The last remesh can leave new short edges and caps behind, so the clean-up runs once more,
  // also after a timeout.
  CollapseShortEdges();
  FixCapTriangles(kCapCornerAngle);
  std::cout << "Remove Spikes Iter:" << iterations << std::endl;
  mesh.update_face_normals();
}

int SpikeRemover::CollapseShortEdges() { return tessmend::CollapseShortEdges(mesh, minEdgeLength, false); }

void SpikeRemover::FixCapTriangles(float cornerAngle) {
  tessmend::FixCapTriangles(mesh, cornerAngle, minEdgeLength, false);
}

// Deletes listed faces that hang on by a folded edge's far side or stand alone, and shrinks the
// list to the survivors so that the later steps never touch a deleted face.
void SpikeRemover::PeelExposedFaces(FaceList& faces, FaceMarks&, const EdgeAngleTable& angles) {
  int peeled = 0;
  FaceList kept;
  kept.reserve(faces.size());
  for (int fi : faces) {
    const Mesh::FaceHandle f(fi);
    if (mesh.status(f).deleted()) continue;
    int boundaryEdges = 0;
    Mesh::EdgeHandle open;
    for (auto h : mesh.fh_range(f)) {
      const auto e = mesh.edge_handle(h);
      if (IsBoundaryEdge(mesh, e)) {
        ++boundaryEdges;
        open = e;
      }
    }
    // The angles date from before the peeling. An edge opened by a deletion earlier in this sweep
    // still holds its old angle, so removing one face can expose the next one across a fold.
    const bool exposed =
        boundaryEdges == 1 && angles[open.idx()] >= 0.0f && static_cast<double>(angles[open.idx()]) > foldAngle;
    if (exposed || boundaryEdges == 3) {
      mesh.delete_face(f, true);
      ++peeled;
    } else {
      kept.push_back(fi);
    }
  }
  faces.swap(kept);
  if (peeled > 0) std::cout << "clear face num:" << peeled << std::endl;
}

// Returns the verdict of the last step, which judges the angles from before that step's move.
// SmoothSpikes starts another round as long as it is true.
bool SpikeRemover::SmoothSpikeFaces(FaceList& faces, EdgeAngleTable& angles) {
  SmoothedPositions targets;
  mesh.add_property(targets, "v:smoothvp");
  int steps = 0;
  bool spiky = false;
  while (steps < kSmoothStepsPerIteration) {
    spiky = SmoothStep(faces, angles, targets);
    if (!spiky) break;
    ++steps;
    UpdateEdgeAngles(mesh, faces, angles);
  }
  if (steps == 0) std::cout << "havent spikes" << std::endl;
  mesh.remove_property(targets);
  return spiky;
}

bool SpikeRemover::SmoothStep(const FaceList& faces, const EdgeAngleTable& angles, SmoothedPositions targets) {
  if (faces.empty()) return false;
  // Targets are computed for the whole list before a point moves, so the order of the faces has no
  // influence.
  for (int fi : faces)
    for (auto v : mesh.fv_range(Mesh::FaceHandle(fi))) mesh.property(targets, v) = SmoothedPosition(v);
  bool spiky = false;
  for (int fi : faces) {
    const Mesh::FaceHandle f(fi);
    int j = 0, k = 0;
    for (auto h : mesh.fh_range(f)) {
      const float a = angles[mesh.edge_handle(h).idx()];
      if (a < 0.0f) continue;
      j += static_cast<double>(a) > foldAngle ? 1 : 0;
      k += static_cast<double>(a) > sharpAngle ? 1 : 0;
    }
    // A face counts as spiky when its three edges are all folded or when at least one is sharp.
    // The points move either way.
    if (j > 2 || k > 0) spiky = true;
    for (auto v : mesh.fv_range(f)) mesh.set_point(v, mesh.property(targets, v));
    mesh.set_normal(f, mesh.calc_face_normal(f));
  }
  return spiky;
}

Vec3 SpikeRemover::SmoothedPosition(Mesh::VertexHandle v) { return tessmend::SmoothedPosition(mesh, v); }

void SpikeRemover::RemeshSpikeEdges(const FaceList& faces) {
  // For a target length of 3 the band is about 2.4 to 4: an edge of 5 is split, one of 2 may
  // collapse and one of 3 is left alone.
  const float hi = static_cast<float>(static_cast<double>(1.3333f) * targetEdgeLength);
  const float lo = static_cast<float>(static_cast<double>(0.8f) * targetEdgeLength);

  // The edges are gathered once up front, so edges created by the splits below wait for the next
  // round.
  std::vector<bool> collected(mesh.n_edges(), false);
  std::vector<Mesh::EdgeHandle> edges;
  for (int fi : faces)
    for (auto h : mesh.fh_range(Mesh::FaceHandle(fi))) {
      const auto e = mesh.edge_handle(h);
      if (!collected[e.idx()]) {
        collected[e.idx()] = true;
        edges.push_back(e);
      }
    }

  for (auto e : edges)
    if (WantsDelaunayFlip(mesh, e) && mesh.is_flip_ok(e)) mesh.flip(e);

  // A split adds a face on each side of its edge, a collapse takes as many.
  std::size_t faceCount = 0;
  if (maxFaces > 0) faceCount = static_cast<std::size_t>(std::distance(mesh.faces_begin(), mesh.faces_end()));
  auto sides = [&](Mesh::EdgeHandle e) {
    return std::size_t{mesh.face_handle(mesh.halfedge_handle(e, 0)).is_valid()} +
           std::size_t{mesh.face_handle(mesh.halfedge_handle(e, 1)).is_valid()};
  };

  for (auto e : edges) {
    if (mesh.status(e).deleted()) continue;
    const auto h0 = mesh.halfedge_handle(e, 0);  // q1 -> q0
    const auto h1 = mesh.halfedge_handle(e, 1);  // q0 -> q1
    const auto q0 = mesh.to_vertex_handle(h0);
    const auto q1 = mesh.to_vertex_handle(h1);
    const float len = (mesh.point(q0) - mesh.point(q1)).norm();
    if (len > hi) {
      // With a bound of 1000 and 999 faces, an inner edge would give 1001 and is skipped, while a
      // border edge gives 1000 and is split.
      if (maxFaces > 0 && faceCount + sides(e) > maxFaces) continue;
      faceCount += sides(e);
      const auto mid = mesh.add_vertex((mesh.point(q0) + mesh.point(q1)) * 0.5f);
      mesh.split(e, mid);
      continue;
    }
    if (!(len <= lo)) continue;
    const bool boundary0 = mesh.is_boundary(q0);
    const bool boundary1 = mesh.is_boundary(q1);
    bool into0 = true;  // q1 collapses into q0 along h0
    bool into1 = true;  // q0 collapses into q1 along h1
    // An inner edge between two border vertices would pinch the surface together if collapsed.
    if (boundary0 && boundary1) {
      if (!IsBoundaryEdge(mesh, e)) continue;
    } else if (boundary0) {
      into1 = false;
    } else if (boundary1) {
      into0 = false;
    }
    into0 = into0 && mesh.is_collapse_ok(h0);
    into1 = into1 && mesh.is_collapse_ok(h1);
    // When both directions are possible, the vertex with more neighbours is kept; a tie keeps q0.
    if (into0 && into1) {
      if (mesh.valence(q0) < mesh.valence(q1))
        into0 = false;
      else
        into1 = false;
    }
    if (!into0 && !into1) continue;
    const auto removed = into0 ? q1 : q0;
    const auto kept = into0 ? q0 : q1;
    // After the collapse the neighbours of the removed vertex hang on the kept one. A distance
    // above the upper limit would create an edge that is due for splitting again.
    bool tooFar = false;
    for (auto w : mesh.vv_range(removed))
      if (static_cast<double>((mesh.point(w) - mesh.point(kept)).norm()) > static_cast<double>(hi)) {
        tooFar = true;
        break;
      }
    if (tooFar) continue;
    // Counted before the collapse, while the edge still has its faces. Without a face bound the
    // count starts at 0, so the minimum stops the unsigned value from wrapping.
    faceCount -= std::min(faceCount, sides(e));
    mesh.collapse(into0 ? h0 : h1);
  }
  mesh.garbage_collection();
}

}  // namespace tessmend
