/*
 * Runs the remesher on small generated meshes with known shapes and checks what must survive: face
 * and vertex counts, planarity, the outline, surface distance and the caller's mesh properties.
 * Most cases go through IRepair::ReMesh from start to end; two call
 * RemeshContext::KeepLargestPiece directly to see its return value. Expected counts follow from
 * the fixture sizes, so changing a grid's dimensions means recomputing them.
 */
#include "MeshFixtures.h"

#include "tessmend/RemeshContext.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessmend_test;

namespace {

// Moves interior vertices of a planar grid a little within the plane.
void Jitter(Mesh& mesh, float amount, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-amount, amount);
  // Boundary vertices are skipped, so the grid's outline stays exact.
  for (auto v : mesh.vertices())
    if (!mesh.is_boundary(v)) mesh.point(v) += P(d(rng), d(rng), 0.0f);
}

TEST(Remesh, SmallMeshOnlyRunsThePieceFilter) {
  // Two pieces of 6 and 2 faces: nothing is flipped or moved, the small one goes.
  Mesh mesh;
  AddGrid(mesh, 3, 1, 1.0f);
  AddGrid(mesh, 1, 1, 1.0f, P(10, 0, 0));
  // The z offset takes the vertex out of its plane, so any smoothing would show in the exact
  // comparison below.
  mesh.point(Mesh::VertexHandle(1)) += P(0.3f, 0.4f, 0.2f);
  std::vector<P> before;
  for (int i = 0; i < 8; ++i) before.push_back(mesh.point(Mesh::VertexHandle(i)));
  IRepair::ReMesh(mesh, 0, 0);
  EXPECT_EQ(mesh.n_faces(), 6u);
  EXPECT_EQ(mesh.n_vertices(), 8u);
  // Comparing by handle works because the larger piece was added first: its vertices hold indices
  // 0 to 7 and the removed ones came after them.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mesh.point(Mesh::VertexHandle(i)), before[i]);
  EXPECT_TRUE(mesh.has_vertex_normals());
}

TEST(Remesh, LargestPieceIsKeptAndTieKeepsLowerFaceIndex) {
  Mesh mesh;
  AddGrid(mesh, 5, 2, 1.0f);               // 20 faces
  AddGrid(mesh, 5, 3, 1.0f, P(20, 0, 0));  // 30 faces
  IRepair::ReMesh(mesh, 1.0f, 2.0f);
  EXPECT_EQ(mesh.n_faces(), 30u);
  EXPECT_EQ(mesh.n_vertices(), 24u);
  for (auto v : mesh.vertices()) EXPECT_GE(mesh.point(v)[0], 19.0f);

  Mesh tie;
  // The shifted grid goes in first and so owns the lower face indices; x >= 19 then proves that it
  // won the tie.
  AddGrid(tie, 5, 2, 1.0f, P(20, 0, 0));
  AddGrid(tie, 5, 2, 1.0f);
  RequestAll(tie);
  EXPECT_EQ(tessmend::RemeshContext::KeepLargestPiece(tie), 2);
  EXPECT_EQ(tie.n_faces(), 20u);
  for (auto v : tie.vertices()) EXPECT_GE(tie.point(v)[0], 19.0f);
}

TEST(Remesh, FacesTouchingAtOneVertexArePiecesOfTheirOwn) {
  Mesh mesh;
  mesh.request_face_status();
  mesh.request_edge_status();
  mesh.request_vertex_status();
  auto a = mesh.add_vertex(P(0, 0, 0)), b = mesh.add_vertex(P(1, 0, 0)), c = mesh.add_vertex(P(0, 1, 0));
  auto d = mesh.add_vertex(P(-1, 0, 0)), e = mesh.add_vertex(P(0, -1, 0)), f = mesh.add_vertex(P(-1, -1, 0));
  // This face shares only vertex a with the next one, while the last two share edge d-e. Pieces
  // joined by edges thus have 1 and 2 faces, and the pair stays.
  mesh.add_face(a, b, c);
  mesh.add_face(a, d, e);
  mesh.add_face(d, f, e);
  EXPECT_EQ(tessmend::RemeshContext::KeepLargestPiece(mesh), 2);
  EXPECT_EQ(mesh.n_faces(), 2u);
}

TEST(Remesh, PlanarGridStaysPlanarAndKeepsItsCounts) {
  for (bool equilateral : {false, true}) {
    Mesh mesh = equilateral ? EquilateralGrid(12, 12, 0.1f) : RightGrid(12, 12, 0.1f);
    Jitter(mesh, 0.02f);
    const size_t vertices = mesh.n_vertices(), faces = mesh.n_faces();
    IRepair::ReMesh(mesh, 0, 0);
    EXPECT_EQ(mesh.n_vertices(), vertices);
    EXPECT_EQ(mesh.n_faces(), faces);
    for (auto v : mesh.vertices()) {
      EXPECT_LT(std::fabs(mesh.point(v)[2]), 1e-5f);
      EXPECT_NEAR(mesh.normal(v)[2], 1.0f, 1e-5f);
    }
  }
}

TEST(Remesh, EquilateralGridNeedsNoFlipAndBoundaryStaysPut) {
  Mesh mesh = EquilateralGrid(8, 8, 0.1f);
  Mesh copy = mesh;
  IRepair::ReMesh(mesh, 0, 0);
  for (auto f : mesh.faces()) {
    // Looking up the same index in the copy assumes that no face was removed or renumbered.
    auto g = copy.face_handle(f.idx());
    auto it = mesh.cfv_begin(f);
    auto jt = copy.cfv_begin(g);
    for (; it.is_valid(); ++it, ++jt) EXPECT_EQ(it->idx(), jt->idx());
  }
  for (auto v : copy.vertices())
    if (copy.is_boundary(v)) EXPECT_NEAR((mesh.point(v) - copy.point(v)).norm(), 0.0f, 1e-6f);
}

TEST(Remesh, SphereStaysOnItsSurface) {
  Mesh mesh = Icosphere(3);
  IRepair::ReMesh(mesh, 0, 0);
  // 20 icosahedron faces, split in four three times: 20 * 64 = 1280.
  EXPECT_EQ(mesh.n_faces(), 1280u);
  for (auto v : mesh.vertices()) {
    EXPECT_NEAR(mesh.point(v).norm(), 1.0f, 0.01f);
    EXPECT_NEAR(mesh.normal(v).norm(), 1.0f, 1e-4f);
  }
}

TEST(Remesh, CallersPropertiesAreKeptAndOthersReleased) {
  Mesh mesh = RightGrid(6, 6, 0.1f);
  mesh.request_face_normals();
  IRepair::ReMesh(mesh, 0, 0);
  EXPECT_TRUE(mesh.has_face_normals());
  EXPECT_TRUE(mesh.has_vertex_normals());
  EXPECT_FALSE(mesh.has_face_status());
  EXPECT_FALSE(mesh.has_edge_status());
  EXPECT_FALSE(mesh.has_vertex_status());
  OpenMesh::VPropHandleT<P> smooth;
  EXPECT_FALSE(mesh.get_property_handle(smooth, "v:smoothvp"));
}

}  // namespace

namespace {

// Standard deviation of the edge lengths divided by their mean, so uniform scaling does not change
// it. Lengths 1 and 3 give mean 2, mean square 5 and sqrt(5 - 4) / 2 = 0.5. The mesh needs at
// least one edge.
float EdgeLengthSpread(const Mesh& mesh) {
  double sum = 0, sum2 = 0;
  int n = 0;
  for (auto e : mesh.edges()) {
    const double l = mesh.calc_edge_length(e);
    sum += l;
    sum2 += l * l;
    ++n;
  }
  const double mean = sum / n;
  return static_cast<float>(std::sqrt(sum2 / n - mean * mean) / mean);
}

TEST(Remesh, JitteredGridBecomesMoreEven) {
  Mesh mesh = RightGrid(16, 16, 0.1f);
  Jitter(mesh, 0.035f, 11);
  const float before = EdgeLengthSpread(mesh);
  IRepair::ReMesh(mesh, 0, 0);
  EXPECT_LT(EdgeLengthSpread(mesh), before * 0.8f);
}

}  // namespace
