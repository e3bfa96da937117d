/*
 * Drops small pieces of a mesh, then finds edges sharper than a limit, smooths the faces around
 * them and cuts those faces out. The edge angles link the steps: they must be computed on the mesh
 * in its current numbering before sharp edges are removed, and the smoothing refreshes them as it
 * moves points. Garbage collection renumbers the elements, so the angles have to be computed again
 * after each step that ends with one.
 */
#include "tessmend/SharpEdgeRemover.h"

#include "tessmend/MeshTopology.h"

#include <deque>
#include <iostream>

namespace tessmend {

using Mesh = TessmendMesh;

namespace {
constexpr size_t kMinFaces = 10;
constexpr int kMaxSharpSmoothSteps = 5;
}  // namespace

int SharpEdgeRemover::RemoveSmallComponents(float share) {
  if (mesh.n_faces() < kMinFaces) return 0;
  std::vector<int> component, count;
  LabelFacePieces(mesh, component, count);
  const int components = static_cast<int>(count.size());
  if (components < 2) return 0;
  const float total = static_cast<float>(mesh.n_faces());
  for (auto f : mesh.all_faces()) {
    if (mesh.status(f).deleted() || mesh.status(f).hidden() || component[f.idx()] < 0) continue;
    // With 1000 faces and a share of 0.05, a piece of 49 faces (0.049) goes and one of 50 stays.
    // The total is taken before the first deletion, so it does not shift during the sweep.
    if (static_cast<float>(count[component[f.idx()]]) / total < share) mesh.delete_face(f, true);
  }
  mesh.garbage_collection();
  return components;
}

void SharpEdgeRemover::ComputeEdgeAngles() { tessmend::ComputeEdgeAngles(mesh, edgeAngles); }

void SharpEdgeRemover::RemoveSharpEdges() {
  // A table from before the last garbage collection would be read out of place.
  if (edgeAngles.size() != mesh.n_edges()) edgeAngles.assign(mesh.n_edges(), -1.0f);
  FaceMarks marks(mesh.n_faces(), false);
  FaceList faces;
  auto add = [&](Mesh::FaceHandle f) {
    if (f.is_valid() && !marks[f.idx()]) {
      marks[f.idx()] = true;
      faces.push_back(f.idx());
    }
  };
  for (auto e : mesh.all_edges()) {
    const float a = edgeAngles[e.idx()];
    if (a < 0.0f || !(static_cast<double>(a) > sharpAngle)) continue;
    add(mesh.face_handle(mesh.halfedge_handle(e, 0)));
    add(mesh.face_handle(mesh.halfedge_handle(e, 1)));
  }
  GrowTwoRings(mesh, faces, marks);
  // Smoothing comes before the cut because the outer vertices of the listed faces also belong to
  // faces that stay: the rim of the hole keeps the smoothed positions. The marks are used up here,
  // so the deletion below goes by the list.
  SmoothSharpRegions(faces, marks);
  for (int fi : faces) {
    const Mesh::FaceHandle f(fi);
    if (!mesh.status(f).deleted()) mesh.delete_face(f, true);
  }
  mesh.garbage_collection();
}

void SharpEdgeRemover::SmoothSharpRegions(FaceList& faces, FaceMarks& marks) {
  SmoothedPositions targets;
  mesh.add_property(targets, "v:smoothvp");
  FaceList region;
  std::deque<Mesh::FaceHandle> queue;
  for (int fi : faces) {
    if (!marks[fi]) continue;
    region.clear();
    // The seed keeps its mark and joins the region when a marked neighbour looks back at it. A
    // face without marked neighbours gives an empty region, which the smoothing step turns down.
    queue.assign(1, Mesh::FaceHandle(fi));
    while (!queue.empty()) {
      const auto g = queue.front();
      queue.pop_front();
      for (auto h : mesh.ff_range(g))
        if (marks[h.idx()]) {
          region.push_back(h.idx());
          marks[h.idx()] = false;
          queue.push_back(h);
        }
    }
    int steps = 0;
    while (steps < kMaxSharpSmoothSteps) {
      // The step reports the angles as they were before its own move, so a non-empty region is
      // smoothed at least once, and reaching the cap means that five readings in a row found a
      // sharp edge.
      if (!SharpSmoothStep(region, targets)) break;
      ++steps;
      UpdateEdgeAngles(mesh, region, edgeAngles);
    }
    if (steps == kMaxSharpSmoothSteps) std::cout << "sharpedge cannot be removed!" << std::endl;
  }
  mesh.remove_property(targets);
}

bool SharpEdgeRemover::SharpSmoothStep(const FaceList& region, SmoothedPositions targets) {
  if (region.empty()) return false;
  // Targets for the whole region are fixed before a point moves, so each one is derived from the
  // old positions.
  for (int fi : region)
    for (auto v : mesh.fv_range(Mesh::FaceHandle(fi))) mesh.property(targets, v) = SmoothedPosition(mesh, v);
  bool sharp = false;
  for (int fi : region) {
    const Mesh::FaceHandle f(fi);
    for (auto h : mesh.fh_range(f)) {
      const float a = edgeAngles[mesh.edge_handle(h).idx()];
      if (a >= 0.0f && static_cast<double>(a) > sharpAngle) sharp = true;
    }
    // Writing a shared corner again is harmless, as its target is fixed. Once the three corners
    // are in place, the face normal is final and can feed the next angle update.
    for (auto v : mesh.fv_range(f)) mesh.set_point(v, mesh.property(targets, v));
    mesh.set_normal(f, mesh.calc_face_normal(f));
  }
  return sharp;
}

int SharpEdgeRemover::CollapseShortEdges() { return tessmend::CollapseShortEdges(mesh, minEdgeLength, true); }

void SharpEdgeRemover::FixCapTriangles(float cornerAngle) {
  tessmend::FixCapTriangles(mesh, cornerAngle, minEdgeLength, true);
}

}  // namespace tessmend
