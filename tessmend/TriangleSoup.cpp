/*
 * Turns loose triangles into a connected mesh and back. Corners are looked up in an ordered map
 * that gives one shared vertex per position, so two triangles with a common edge yield four
 * vertices, not six. The pass over a whole soup builds such a mesh locally, then copies normals
 * and corners out by face index.
 */
#include "tessmend/TriangleSoup.h"

#include "tessmend/MeshProperties.h"

#include <cmath>
#include <map>

namespace tessmend {

namespace {

constexpr float kWeldTolerance = 1.17549435e-38f;  // 2^-126

// A later coordinate decides only when the earlier ones differ by at most the tolerance; 0 and -0
// therefore weld.
struct WeldOrder {
  bool operator()(const OpenMesh::Vec3f& a, const OpenMesh::Vec3f& b) const {
    if (std::fabs(a[0] - b[0]) > kWeldTolerance) return a[0] < b[0] - kWeldTolerance;
    if (std::fabs(a[1] - b[1]) > kWeldTolerance) return a[1] < b[1] - kWeldTolerance;
    return a[2] < b[2] - kWeldTolerance;
  }
};

bool IsFinite(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

void SoupToTriMesh(TessmendMesh& mesh, const std::vector<STLTri>& soup) {
  std::map<OpenMesh::Vec3f, TessmendMesh::VertexHandle, WeldOrder> weld;
  for (const STLTri& tri : soup) {
    // Non-finite keys would break the map's ordering.
    if (!IsFinite(tri.v0) || !IsFinite(tri.v1) || !IsFinite(tri.v2)) continue;
    const float* corners[3] = {tri.v0, tri.v1, tri.v2};
    TessmendMesh::VertexHandle v[3];
    for (int i = 0; i < 3; ++i) {
      const OpenMesh::Vec3f p(corners[i][0], corners[i][1], corners[i][2]);
      auto it = weld.find(p);
      if (it == weld.end()) it = weld.emplace(p, mesh.add_vertex(p)).first;
      v[i] = it->second;
    }
    // Tested on handles, after welding, so corners that only the tolerance made equal count too.
    // Vertices already added for a dropped triangle stay in the mesh without a face.
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
    mesh.add_face(v[0], v[1], v[2]);
  }
}

void SoupPass(const std::vector<STLTri>& input, std::vector<STLTri>& output) {
  TessmendMesh mesh;
  SoupToTriMesh(mesh, input);
  RequestAllProperties(mesh);

  // The input has been read completely: output may be the same vector.
  output.resize(mesh.n_faces());
  for (auto f : mesh.faces()) {
    STLTri& out = output[f.idx()];
    const auto& n = mesh.normal(f);
    for (int k = 0; k < 3; ++k) out.normal[k] = n[k];
    float* corners[3] = {out.v0, out.v1, out.v2};
    int i = 0;
    for (auto v : mesh.fv_range(f)) {
      const auto& p = mesh.point(v);
      for (int k = 0; k < 3; ++k) corners[i][k] = p[k];
      ++i;
    }
  }
}

}  // namespace tessmend
