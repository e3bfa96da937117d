/*
 * Answers two connectivity questions: which faces hang together across edges, and whether an edge
 * fails the Delaunay test. Both only read the mesh, and the labelling needs face status to be
 * present.
 */
#include "tessmend/MeshTopology.h"

#include "tessmend/TriangleGeometry.h"

#include <deque>

namespace tessmend {

int LabelFacePieces(const TessmendMesh& mesh, std::vector<int>& piece, std::vector<int>& size) {
  piece.assign(mesh.n_faces(), -1);
  size.clear();
  std::deque<TessmendMesh::FaceHandle> queue;
  for (auto f : mesh.all_faces()) {
    if (mesh.status(f).deleted() || mesh.status(f).hidden() || piece[f.idx()] != -1) continue;
    // The next free index in size doubles as the piece number, so numbers run from 0 without gaps.
    const int number = static_cast<int>(size.size());
    size.push_back(1);
    piece[f.idx()] = number;
    queue.push_back(f);
    while (!queue.empty()) {
      const auto current = queue.front();
      queue.pop_front();
      // Only the label is tested here, so a piece can spread into a hidden neighbour.
      for (auto other : mesh.ff_range(current))
        if (piece[other.idx()] == -1) {
          piece[other.idx()] = number;
          ++size[number];
          queue.push_back(other);
        }
    }
  }
  return static_cast<int>(size.size());
}

// Needs a face on both sides of the edge, as c and d are read as the third corners of those faces.
bool WantsDelaunayFlip(const TessmendMesh& mesh, TessmendMesh::EdgeHandle e) {
  const auto h0 = mesh.halfedge_handle(e, 0);
  const auto h1 = mesh.halfedge_handle(e, 1);
  const Vec3& a = mesh.point(mesh.to_vertex_handle(h0));
  const Vec3& b = mesh.point(mesh.to_vertex_handle(h1));
  const Vec3& c = mesh.point(mesh.to_vertex_handle(mesh.next_halfedge_handle(h0)));
  const Vec3& d = mesh.point(mesh.to_vertex_handle(mesh.next_halfedge_handle(h1)));
  return InCircumcircle(c, a, b, d) || InCircumcircle(d, a, b, c);
}

}  // namespace tessmend
