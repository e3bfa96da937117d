/*
 * Remeshes a triangle mesh in place: edges are flipped towards Delaunay, vertices relax within
 * their tangent planes and are then pulled back onto a copy of the original surface. The copy and
 * the nearest-vertex index over it are built before the first change and read in the last step, so
 * the snapshot must come first. The largest piece is kept at the end even when the mesh was too
 * small to remesh.
 */
#include "tessmend/RemeshContext.h"

#include "tessmend/MeshProperties.h"
#include "tessmend/MeshTopology.h"
#include "tessmend/TriangleGeometry.h"

namespace tessmend {

namespace {
constexpr int kMinFacesToRemesh = 10;
constexpr int kMaxFlipSweeps = 10;
constexpr int kSmoothingPasses = 5;
}  // namespace

RemeshContext::RemeshContext(TessmendMesh& mesh) : mesh_(mesh) {}

RemeshContext::~RemeshContext() = default;

void RemeshContext::Run() {
  RequestedProperties requested(mesh_);
  mesh_.update_normals();

  if (static_cast<int>(mesh_.n_faces()) >= kMinFacesToRemesh) {
    SnapshotReference();
    FlipTowardsDelaunay();
    SmoothTangentially();
    ProjectOntoReference();
  }
  KeepLargestPiece(mesh_);
  requested.ReleaseKeepingVertexNormals();
  // The index was built over the reference's point storage, so it is released first.
  index_.reset();
  reference_.reset();
}

void RemeshContext::SnapshotReference() {
  reference_ = std::make_unique<TessmendMesh>();
  TessmendMesh& ref = *reference_;
  std::vector<TessmendMesh::VertexHandle> vertices;
  vertices.reserve(mesh_.n_vertices());
  // Copying in index order makes vertices[i] the copy of vertex i, which the corner lookup below
  // relies on.
  for (size_t i = 0; i < mesh_.n_vertices(); ++i)
    vertices.push_back(ref.add_vertex(mesh_.point(TessmendMesh::VertexHandle(static_cast<int>(i)))));
  for (size_t i = 0; i < mesh_.n_faces(); ++i) {
    const TessmendMesh::FaceHandle f(static_cast<int>(i));
    TessmendMesh::HalfedgeHandle h = mesh_.halfedge_handle(f);
    if (!h.is_valid()) continue;
    TessmendMesh::VertexHandle corners[3];
    for (auto& corner : corners) {
      corner = vertices[mesh_.to_vertex_handle(h).idx()];
      h = mesh_.next_halfedge_handle(h);
    }
    ref.add_face(corners[0], corners[1], corners[2]);
  }
  ref.request_face_normals();
  ref.request_vertex_normals();
  ref.update_normals();

  // The matrix wraps the reference's own point array, three packed floats per vertex, so the
  // reference must not gain or lose vertices while the index is in use.
  flann::Matrix<float> dataset(ref.n_vertices() ? const_cast<float*>(ref.points()->data()) : nullptr, ref.n_vertices(),
                               3);
  index_ = std::make_unique<flann::Index<flann::L2<float>>>(dataset, flann::KDTreeSingleIndexParams());
  index_->buildIndex();
}

void RemeshContext::FlipTowardsDelaunay() {
  // A flip can make neighbouring edges want one too, hence the repeated sweeps; the cap ends the
  // loop even if flips keep undoing each other.
  for (int sweep = 0; sweep < kMaxFlipSweeps; ++sweep) {
    bool flipped = false;
    for (size_t i = 0; i < mesh_.n_edges(); ++i) {
      const TessmendMesh::EdgeHandle e(static_cast<int>(i));
      if (mesh_.status(e).deleted()) continue;
      if (WantsDelaunayFlip(mesh_, e) && mesh_.is_flip_ok(e)) {
        mesh_.flip(e);
        flipped = true;
      }
    }
    if (!flipped) break;
  }
}

void RemeshContext::SmoothTangentially() {
  // Faces changed by the flips keep their earlier normals on purpose.
  mesh_.update_vertex_normals();
  OpenMesh::VPropHandleT<Vec3> displacement;
  mesh_.add_property(displacement, "v:smoothvp");
  // Each pass computes its displacements before moving a point, so the visiting order does not
  // matter. The normals stay those from before the first pass.
  for (int pass = 0; pass < kSmoothingPasses; ++pass) {
    for (auto v : mesh_.vertices()) {
      Vec3 sum(0.0f, 0.0f, 0.0f);
      float k = 0.0f;
      for (auto w : mesh_.vv_range(v)) {
        sum += mesh_.point(w);
        k += 1.0f;
      }
      Vec3 d(0.0f, 0.0f, 0.0f);
      if (k > 0.0f) {
        const Vec3 centre = sum * (1.0f / k);
        d = centre - mesh_.point(v);
        const Vec3& n = mesh_.normal(v);
        // Drops the part along the normal: with n = (0, 0, 1), d = (0.2, 0, 0.5) becomes (0.2, 0,
        // 0).
        d = d - (d | n) * n;
      }
      mesh_.property(displacement, v) = d;
    }
    for (auto v : mesh_.vertices()) {
      // OpenMesh gives a border vertex a halfedge without a face, so border and isolated vertices
      // stay put.
      const auto h = mesh_.halfedge_handle(v);
      if (h.is_valid() && mesh_.face_handle(h).is_valid()) mesh_.point(v) += mesh_.property(displacement, v);
    }
  }
  mesh_.remove_property(displacement);
}

// Searches just the triangles around the nearest reference vertex and takes the first whose prism
// contains the point. A vertex that matches none keeps its smoothed position and normal.
void RemeshContext::ProjectOntoReference() {
  TessmendMesh& ref = *reference_;
  std::vector<size_t> foundIndex(1);
  std::vector<float> foundDistance(1);
  for (auto v : mesh_.vertices()) {
    Vec3 p = mesh_.point(v);
    flann::Matrix<float> query(p.data(), 1, 3);
    flann::Matrix<size_t> indices(foundIndex.data(), 1, 1);
    flann::Matrix<float> dists(foundDistance.data(), 1, 1);
    foundIndex[0] = static_cast<size_t>(-1);
    const int found = index_->knnSearch(query, indices, dists, 1, flann::SearchParams());
    if (found < 1 || foundIndex[0] >= ref.n_vertices()) continue;
    const TessmendMesh::VertexHandle nearest(static_cast<int>(foundIndex[0]));
    for (auto f : ref.vf_range(nearest)) {
      auto h = ref.halfedge_handle(f);
      const TessmendMesh::VertexHandle va = ref.to_vertex_handle(h);
      h = ref.next_halfedge_handle(h);
      const TessmendMesh::VertexHandle vb = ref.to_vertex_handle(h);
      h = ref.next_halfedge_handle(h);
      const TessmendMesh::VertexHandle vc = ref.to_vertex_handle(h);
      const Vec3& a = ref.point(va);
      const Vec3& b = ref.point(vb);
      const Vec3& c = ref.point(vc);
      if (!PointInTriangle(p, a, b, c, ref.normal(f))) continue;
      // Preset because a degenerate triangle leaves the output untouched; the vertex then stays
      // where it is.
      Vec3 closest = p;
      distPointTriangleSquared(p, a, b, c, closest);
      mesh_.set_point(v, closest);
      Vec3 weights;
      if (!Barycentric(closest, a, b, c, weights)) weights = Vec3(0.333333343f, 0.333333343f, 0.333333343f);
      Vec3 n = weights[0] * ref.normal(va) + weights[1] * ref.normal(vb) + weights[2] * ref.normal(vc);
      mesh_.set_normal(v, n.normalize_cond());
      break;
    }
  }
}

int RemeshContext::KeepLargestPiece(TessmendMesh& mesh) {
  std::vector<int> piece, pieceSize;
  LabelFacePieces(mesh, piece, pieceSize);
  const int pieces = static_cast<int>(pieceSize.size());
  if (pieces < 2) return pieces;
  int largest = 0;
  for (int i = 1; i < pieces; ++i)
    if (pieceSize[i] > pieceSize[largest]) largest = i;
  for (auto f : mesh.all_faces()) {
    if (mesh.status(f).deleted() || mesh.status(f).hidden()) continue;
    // Deletion merely marks the face, so the indices in 'piece' hold until the garbage collection
    // below renumbers them.
    if (piece[f.idx()] != largest) mesh.delete_face(f, true);
  }
  mesh.garbage_collection();
  return pieces;
}

}  // namespace tessmend
