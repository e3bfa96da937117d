#include "MeshFixtures.h"

#include "tessmend/NoiseSettings.h"
#include "tessmend/NoiseTools.h"
#include "tessmend/SpikeRemover.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessmend_test;

namespace {

struct Stage1 {
  explicit Stage1(Mesh& m) : mesh(m), remover((RequestAll(m), m)) { tessmend::ApplyEntrySettings(remover); }

  std::string Run() {
    testing::internal::CaptureStdout();
    remover.CutSpikes();
    remover.SmoothSpikes();
    remover.CleanBoundary();
    return testing::internal::GetCapturedStdout();
  }

  Mesh& mesh;
  tessmend::SpikeRemover remover;
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SpikeRemover, FlatGridHasNoSpikes) {
  Mesh mesh = RightGrid(10, 10, 0.08f);
  const Mesh before = mesh;
  Stage1 stage(mesh);
  const std::string out = stage.Run();
  EXPECT_EQ(Count(out, "havent spikes\n"), 1) << out;
  EXPECT_NE(out.find("Remove Spikes Iter:1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("clear face num:"), std::string::npos);
  EXPECT_EQ(out.find("remove iter1:"), std::string::npos);
  ASSERT_EQ(mesh.n_faces(), before.n_faces());
  ASSERT_EQ(mesh.n_vertices(), before.n_vertices());
  // Only the four grid corners (90 degrees) move.
  int moved = 0;
  for (auto v : before.vertices()) moved += (mesh.point(v) - before.point(v)).norm() > 0.0f ? 1 : 0;
  EXPECT_EQ(moved, 4);
}

TEST(SpikeRemover, ThinSpikeIsCutFromThePlane) {
  auto spike = MakeSpikeOnPlane(24, 0.05f, 0.5f, 0.05f);
  Mesh& mesh = spike.mesh;
  Stage1 stage(mesh);
  stage.Run();

  // The plane keeps no vertex above the spike's base; whatever is left of the
  // tip is a separate piece (removed later as a small component) and lost its apex.
  const auto pieces = VertexPieces(mesh);
  ASSERT_GE(pieces.size(), 1u);
  const auto plane =
      std::max_element(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  for (int vi : *plane) EXPECT_LE(mesh.point(Mesh::VertexHandle(vi))[2], spike.baseHeight + 1e-6f);
  size_t inSmallPieces = 0;
  for (const auto& p : pieces)
    if (&p != &*plane) inSmallPieces += p.size();
  EXPECT_LT(inSmallPieces, 12u);
  for (auto v : mesh.vertices()) EXPECT_LT(mesh.point(v)[2], spike.tipHeight - 0.01f);
  EXPECT_LE(MaxBoundaryEdgesAtAVertex(mesh), 2);
}

TEST(SpikeRemover, CandidateLargerThanThePatchMarksNothing) {
  // Faces of a sharp ridge whose corners all lie beyond 0.2 of their centroid.
  Mesh mesh = SharpRidge(4, 1.0f, 2.6f);
  RequestAll(mesh);
  tessmend::SpikeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  tessmend::EdgeAngleTable angles;
  remover.ComputeEdgeAngles(angles);
  tessmend::FaceMarks marks(mesh.n_faces(), false);
  tessmend::FaceList candidates;
  remover.CollectSpikeFaces(angles, marks, candidates);
  ASSERT_FALSE(candidates.empty());
  const size_t faces = mesh.n_faces();
  remover.CutSpikes();
  EXPECT_EQ(mesh.n_faces(), faces);
  EXPECT_TRUE(std::none_of(remover.faceFlags.begin(), remover.faceFlags.end(), [](bool b) { return b; }));
}

TEST(SpikeRemover, VerticesWhereBoundaryLoopsMeetAreRemoved) {
  // Two holes touching at one vertex: it has four incident boundary edges.
  Mesh mesh = RightGrid(10, 10, 0.08f);
  RequestAll(mesh);
  const P pinch(0.4f, 0.4f, 0.0f);
  for (auto f : mesh.faces()) {
    const P c = mesh.calc_face_centroid(f);
    const bool lowerLeft = c[0] > 0.32f && c[0] < 0.4f && c[1] > 0.32f && c[1] < 0.4f;
    const bool upperRight = c[0] > 0.4f && c[0] < 0.48f && c[1] > 0.4f && c[1] < 0.48f;
    if (lowerLeft || upperRight) mesh.delete_face(f, true);
  }
  mesh.garbage_collection();
  ASSERT_EQ(MaxBoundaryEdgesAtAVertex(mesh), 4);
  tessmend::SpikeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  remover.CutSpikes();
  EXPECT_FALSE(HasVertexAt(mesh, pinch));
  EXPECT_LE(MaxBoundaryEdgesAtAVertex(mesh), 2);
  EXPECT_LT(mesh.n_faces(), 196u);
}

TEST(SpikeRemover, CleanBoundaryMovesOnlyCornersSharperThanAbout108Degrees) {
  struct Case {
    int sides;
    bool moved;
  };
  for (const Case c : {Case{4, true}, Case{6, false}, Case{8, false}, Case{3, true}}) {
    // A fan: centre vertex and a regular polygon of boundary vertices.
    std::vector<P> points = {P(0, 0, 0)};
    std::vector<std::array<int, 3>> faces;
    for (int i = 0; i < c.sides; ++i) {
      const float a = 6.2831853f * i / c.sides;
      points.push_back(P(std::cos(a), std::sin(a), 0.0f));
      faces.push_back({0, 1 + i, 1 + (i + 1) % c.sides});
    }
    Mesh mesh = MakeMesh(points, faces);
    RequestAll(mesh);
    tessmend::SpikeRemover remover(mesh);
    tessmend::ApplyEntrySettings(remover);
    const P v = points[1], w1 = points[2], w2 = points[c.sides];
    remover.CleanBoundary();
    ASSERT_EQ(static_cast<int>(mesh.n_vertices()), c.sides + 1) << c.sides;
    const P now = mesh.point(Mesh::VertexHandle(1));
    if (c.moved)
      EXPECT_NEAR((now - (2.0f * v + w1 + w2) / 4.0f).norm(), 0.0f, 1e-6f) << c.sides;
    else
      EXPECT_EQ(now, v) << c.sides;
  }
}

TEST(SpikeRemover, CleanBoundaryDeletesIsolatedAndChordVertices) {
  // A strip of two faces whose diagonal joins two boundary vertices, next to
  // an isolated vertex: the chord ends have three boundary neighbours and
  // nothing inside the strip, so they go, and the strip with them.
  Mesh mesh = MakeMesh({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(5, 5, 5)}, {{0, 1, 2}, {0, 2, 3}});
  RequestAll(mesh);
  tessmend::SpikeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  remover.CleanBoundary();
  EXPECT_EQ(mesh.n_vertices(), 0u);
  EXPECT_EQ(mesh.n_faces(), 0u);
}

// Fan with a short edge between vertex 0 (origin) and vertex 1 at 'length'
// along x; vertex 0 has the higher valence when 'zeroHigher'.
Mesh ShortEdgeFan(float length) {
  const float l = length;
  return MakeMesh({P(0, 0, 0), P(l, 0, 0), P(l * 0.5f, 0.08f, 0), P(l * 0.5f, -0.08f, 0), P(-0.08f, 0, 0),
                   P(l + 0.08f, 0, 0), P(-0.06f, 0.07f, 0)},
                  {{0, 1, 2}, {1, 0, 3}, {0, 6, 4}, {6, 0, 2}, {0, 4, 3}, {1, 5, 2}, {5, 1, 3}});
}

TEST(SpikeRemover, SinglePrecisionMillimetreEdgeIsKeptByStage1Only) {
  const float mm = 0.001f;
  ASSERT_EQ((P(mm, 0, 0) - P(0, 0, 0)).norm(), mm);
  Mesh stage1 = ShortEdgeFan(mm);
  RequestAll(stage1);
  tessmend::SpikeRemover remover(stage1);
  tessmend::ApplyEntrySettings(remover);
  testing::internal::CaptureStdout();
  EXPECT_EQ(remover.CollapseShortEdges(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(stage1.n_vertices(), 7u);

  Mesh stage2 = ShortEdgeFan(mm);
  RequestAll(stage2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(tessmend::CollapseShortEdges(stage2, static_cast<double>(0.001f), false), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "remove iter1:1 removesize:1\n");
  EXPECT_EQ(stage2.n_vertices(), 6u);
}

TEST(SpikeRemover, CollapseKeepsTheEndOfLowerValence) {
  // Vertex 0 has valence 5 and vertex 1 valence 4: vertex 0 goes.
  Mesh mesh = ShortEdgeFan(0.0005f);
  RequestAll(mesh);
  ASSERT_EQ(mesh.valence(Mesh::VertexHandle(0)), 5u);
  ASSERT_EQ(mesh.valence(Mesh::VertexHandle(1)), 4u);
  tessmend::SpikeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  testing::internal::CaptureStdout();
  EXPECT_EQ(remover.CollapseShortEdges(), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(HasVertexAt(mesh, P(0, 0, 0)));
  EXPECT_TRUE(HasVertexAt(mesh, P(0.0005f, 0, 0)));
}

TEST(SpikeRemover, CapRepairCollapsesIntoTheEndOfLowerValence) {
  // Cap (A, B, v) on the boundary edge AB: v nearly on AB. AB cannot be
  // flipped, so it is collapsed; A (valence 5) goes, B (valence 3) stays.
  const P a(0, 0, 0), b(0.08f, 0, 0), v(0.04f, 0.0005f, 0);
  Mesh mesh = MakeMesh({a, b, v, P(0.02f, 0.07f, 0), P(0.06f, 0.07f, 0), P(-0.07f, 0, 0), P(-0.04f, 0.06f, 0)},
                       {{0, 1, 2}, {0, 2, 3}, {2, 4, 3}, {2, 1, 4}, {0, 3, 6}, {5, 0, 6}});
  ASSERT_EQ(mesh.n_faces(), 6u);
  RequestAll(mesh);
  tessmend::SpikeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  remover.FixCapTriangles(2.0944f);
  EXPECT_EQ(mesh.n_faces(), 5u);
  EXPECT_FALSE(HasVertexAt(mesh, a));
  EXPECT_TRUE(HasVertexAt(mesh, b));
  EXPECT_TRUE(HasVertexAt(mesh, v));
}

TEST(SpikeRemover, CapRepairFlipsAnInteriorBaseAndCentresTheCorner) {
  // Same cap with a face below AB: AB flips and v moves onto its midpoint.
  const P a(0, 0, 0), b(0.08f, 0, 0), v(0.04f, 0.0005f, 0);
  Mesh mesh = MakeMesh({a, b, v, P(0.02f, 0.07f, 0), P(0.06f, 0.07f, 0), P(0.04f, -0.07f, 0)},
                       {{0, 1, 2}, {0, 2, 3}, {2, 4, 3}, {2, 1, 4}, {0, 5, 1}});
  RequestAll(mesh);
  tessmend::SpikeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  remover.FixCapTriangles(2.0944f);
  EXPECT_EQ(mesh.n_faces(), 5u);
  EXPECT_TRUE(HasVertexAt(mesh, P(0.04f, 0, 0)));
  EXPECT_FALSE(HasVertexAt(mesh, v));
  EXPECT_FALSE(mesh.find_halfedge(Mesh::VertexHandle(0), Mesh::VertexHandle(1)).is_valid());
}

tessmend::FaceList AllFaces(const Mesh& mesh) {
  tessmend::FaceList list;
  for (auto f : mesh.faces()) list.push_back(f.idx());
  return list;
}

TEST(SpikeRemover, RemeshSplitsEdgesLongerThanTheUpperLimitOnce) {
  struct Case {
    float length;
    size_t faces;
  };
  for (const Case c : {Case{0.1066f, 1}, Case{0.1067f, 2}}) {
    // Isolated triangle: the base is the only edge outside (0.064, 0.106664];
    // the halves of a split base are short but not visited again.
    Mesh mesh = MakeMesh({P(0, 0, 0), P(c.length, 0, 0), P(c.length * 0.5f, 0.09f, 0)}, {{0, 1, 2}});
    RequestAll(mesh);
    tessmend::SpikeRemover remover(mesh);
    tessmend::ApplyEntrySettings(remover);
    remover.RemeshSpikeEdges(AllFaces(mesh));
    EXPECT_EQ(mesh.n_faces(), c.faces) << c.length;
    if (c.faces == 2) EXPECT_TRUE(HasVertexAt(mesh, P(c.length * 0.5f, 0, 0))) << c.length;
  }
}

// The local remesh splits no edge that would take the mesh past maxFaces
// faces (a split adds one face on each side of its edge).
TEST(SpikeRemover, RemeshGrowsTheMeshNoFurtherThanItsBound) {
  // Every edge of a 1 mm grid is far longer than the 0.08 mm target: without
  // a bound each of its 176 inner and 32 border edges is split.
  for (const size_t bound : {size_t{0}, size_t{160}, size_t{161}, size_t{300}}) {
    Mesh mesh = RightGrid(8, 8, 1.0f);
    RequestAll(mesh);
    tessmend::SpikeRemover remover(mesh);
    tessmend::ApplyEntrySettings(remover);
    remover.maxFaces = bound;
    remover.RemeshSpikeEdges(AllFaces(mesh));
    if (bound == 0) {
      EXPECT_EQ(mesh.n_faces(), 128u + 2 * 176 + 32);
    } else {
      EXPECT_LE(mesh.n_faces(), bound);
      EXPECT_GE(mesh.n_faces(), bound - 1);
    }
  }
}

// No smoothing iteration starts after the deadline; the run says so.
TEST(SpikeRemover, NoSmoothingIterationStartsAfterTheDeadline) {
  for (const bool late : {false, true}) {
    auto spike = MakeSpikeOnPlane(24, 0.05f, 0.5f, 0.05f);
    Stage1 stage(spike.mesh);
    if (late) stage.remover.deadline = tessmend::Clock::now();
    testing::internal::CaptureStderr();
    const std::string out = stage.Run();
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("Remove Spikes Iter:0\n") != std::string::npos, late) << out;
    EXPECT_EQ(error.find("time limit reached; spike smoothing stopped after 0 iterations") != std::string::npos, late)
        << error;
  }
}

TEST(SpikeRemover, RemeshNeverCollapsesAChordBetweenBoundaryVertices) {
  // Rhombus of two faces: its short diagonal joins two boundary vertices.
  Mesh mesh = MakeMesh({P(0, 0, 0), P(0.025f, -0.08f, 0), P(0.05f, 0, 0), P(0.025f, 0.08f, 0)}, {{0, 1, 2}, {0, 2, 3}});
  RequestAll(mesh);
  tessmend::SpikeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  remover.RemeshSpikeEdges(AllFaces(mesh));
  EXPECT_EQ(mesh.n_faces(), 2u);
  EXPECT_EQ(mesh.n_vertices(), 4u);
}

TEST(SpikeRemover, RemeshMovesInteriorEndsIntoBoundaryEnds) {
  // Pentagon fan: spokes are short, the centre is the only interior vertex.
  std::vector<P> points = {P(0, 0, 0)};
  std::vector<std::array<int, 3>> faces;
  for (int i = 0; i < 5; ++i) {
    const float a = 6.2831853f * i / 5;
    points.push_back(P(0.055f * std::cos(a), 0.055f * std::sin(a), 0.0f));
    faces.push_back({0, 1 + i, 1 + (i + 1) % 5});
  }
  Mesh mesh = MakeMesh(points, faces);
  RequestAll(mesh);
  tessmend::SpikeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  remover.RemeshSpikeEdges(AllFaces(mesh));
  EXPECT_EQ(mesh.n_faces(), 3u);
  EXPECT_FALSE(HasVertexAt(mesh, points[0]));
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(HasVertexAt(mesh, points[i]));
}

TEST(SpikeRemover, RemeshCollapsesIntoTheEndOfHigherValence) {
  // K (valence 6) and R (valence 4) are 0.03 apart: R goes into K.
  std::vector<P> points = {P(0, 0, 0), P(0.03f, 0, 0)};
  for (int i = 0; i < 6; ++i) {
    const float a = 6.2831853f * i / 6;
    points.push_back(P(0.1f * std::cos(a), 0.1f * std::sin(a), 0.0f));
  }
  auto r = [](int i) { return 2 + i; };
  Mesh mesh = MakeMesh(points, {{0, r(1), r(2)},
                                {0, r(2), r(3)},
                                {0, r(3), r(4)},
                                {0, r(4), r(5)},
                                {0, 1, r(1)},
                                {0, r(5), 1},
                                {1, r(0), r(1)},
                                {1, r(5), r(0)}});
  ASSERT_EQ(mesh.n_faces(), 8u);
  RequestAll(mesh);
  ASSERT_EQ(mesh.valence(Mesh::VertexHandle(0)), 6u);
  ASSERT_EQ(mesh.valence(Mesh::VertexHandle(1)), 4u);
  tessmend::SpikeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  remover.RemeshSpikeEdges(AllFaces(mesh));
  EXPECT_TRUE(HasVertexAt(mesh, P(0, 0, 0)));
  EXPECT_FALSE(HasVertexAt(mesh, P(0.03f, 0, 0)));
}

TEST(SpikeRemover, TinyMeshesReadNoMissingTableEntry) {
  for (int faces = 1; faces <= 9; ++faces) {
    // A folded strip, so that every edge would count as sharp if read.
    std::vector<P> points;
    std::vector<std::array<int, 3>> tris;
    for (int i = 0; i < faces + 2; ++i) points.push_back(P(0.05f * (i / 2), (i % 2) * 0.05f, (i % 3) * 0.05f));
    for (int i = 0; i < faces; ++i)
      tris.push_back(i % 2 == 0 ? std::array<int, 3>{i, i + 1, i + 2} : std::array<int, 3>{i + 1, i, i + 2});
    Mesh mesh = MakeMesh(points, tris);
    Stage1 stage(mesh);
    tessmend::EdgeAngleTable angles = {7.0f};
    stage.remover.ComputeEdgeAngles(angles);
    ASSERT_EQ(angles.size(), mesh.n_edges());
    EXPECT_TRUE(std::all_of(angles.begin(), angles.end(), [](float a) { return a == -1.0f; }));
    const std::string out = stage.Run();
    EXPECT_NE(out.find("Remove Spikes Iter:1\n"), std::string::npos) << faces;
  }
}

}  // namespace

namespace {

TEST(SpikeRemover, SmoothedPositionRules) {
  // Hexagon fan with a raised centre: interior vertices go to their neighbours' mean.
  std::vector<P> hexagon = {P(0, 0, 1)};
  std::vector<std::array<int, 3>> fan;
  for (int i = 0; i < 6; ++i) {
    const float a = 6.2831853f * i / 6;
    hexagon.push_back(P(std::cos(a), std::sin(a), 0.0f));
    fan.push_back({0, 1 + i, 1 + (i + 1) % 6});
  }
  Mesh mesh = MakeMesh(hexagon, fan);
  RequestAll(mesh);
  const P centre = tessmend::SmoothedPosition(mesh, Mesh::VertexHandle(0));
  EXPECT_NEAR(centre.norm(), 0.0f, 1e-6f);
  // A rim vertex whose rim edges lie in different faces moves halfway to the
  // third corner of the face holding its outgoing rim edge (here the centre).
  const P rim = tessmend::SmoothedPosition(mesh, Mesh::VertexHandle(1));
  EXPECT_NEAR((rim - (hexagon[1] + hexagon[0]) * 0.5f).norm(), 0.0f, 1e-6f);

  // Square split by a chord: vertex 0 has three boundary neighbours.
  const std::vector<P> square = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
  Mesh strip = MakeMesh(square, {{0, 1, 2}, {0, 2, 3}});
  RequestAll(strip);
  const P mean =
      ((square[0] + square[1]) * 0.5f + (square[0] + square[2]) * 0.5f + (square[0] + square[3]) * 0.5f) / 3.0f;
  EXPECT_NEAR((tessmend::SmoothedPosition(strip, Mesh::VertexHandle(0)) - mean).norm(), 0.0f, 1e-6f);
  // Vertex 1 is the tip of one triangle with a right corner: it moves.
  const P tip = (2.0f * square[1] + square[0] + square[2]) / 4.0f;
  EXPECT_NEAR((tessmend::SmoothedPosition(strip, Mesh::VertexHandle(1)) - tip).norm(), 0.0f, 1e-6f);

  // A tip wider than about 108 degrees stays; a lone vertex stays and is reported.
  Mesh wide = MakeMesh({P(0, 0, 0), P(1, 0.5f, 0), P(-1, 0.5f, 0), P(7, 7, 7)}, {{0, 1, 2}});
  RequestAll(wide);
  EXPECT_EQ(tessmend::SmoothedPosition(wide, Mesh::VertexHandle(0)), P(0, 0, 0));
  testing::internal::CaptureStdout();
  EXPECT_EQ(tessmend::SmoothedPosition(wide, Mesh::VertexHandle(3)), P(7, 7, 7));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "maybe an error occur\n");
}

TEST(SpikeRemover, PeelingDeletesIsolatedAndNewlyExposedFaces) {
  Mesh mesh = RightGrid(4, 4, 0.08f);
  const auto a = mesh.add_vertex(P(5, 5, 0)), b = mesh.add_vertex(P(5.08f, 5, 0)), c = mesh.add_vertex(P(5, 5.08f, 0));
  const auto lone = mesh.add_face(a, b, c);
  Stage1 stage(mesh);
  tessmend::EdgeAngleTable angles;
  stage.remover.ComputeEdgeAngles(angles);

  // Face 10 loses the neighbour across one of its edges after the table was
  // built; that edge's stored angle is folded.
  const Mesh::FaceHandle exposed(10);
  Mesh::HalfedgeHandle across;
  for (auto h : mesh.fh_range(exposed))
    if (!mesh.is_boundary(mesh.opposite_halfedge_handle(h))) across = h;
  angles[mesh.edge_handle(across).idx()] = 1.0f;
  mesh.delete_face(mesh.face_handle(mesh.opposite_halfedge_handle(across)), true);

  tessmend::FaceMarks marks(mesh.n_faces(), false);
  tessmend::FaceList faces = {lone.idx(), 5, exposed.idx()};
  testing::internal::CaptureStdout();
  stage.remover.PeelExposedFaces(faces, marks, angles);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "clear face num:2\n");
  EXPECT_EQ(faces, tessmend::FaceList({5}));
  EXPECT_TRUE(mesh.status(lone).deleted());
  EXPECT_TRUE(mesh.status(exposed).deleted());
}

}  // namespace

namespace {

TEST(SpikeRemover, CleanBoundaryKeepsACornerOfExactlyTheLimitCosine) {
  // u1 = (1, 0, 0); pick u2 so that the normalised dot product is exactly -0.309f.
  const P v(0, 0, 0), w1(-1, 0, 0);
  const P u1 = (v - w1) / (v - w1).norm();
  P w2;
  bool found = false;
  float x = 0.309f;
  for (int i = 0; i < 2000; ++i) x = std::nextafter(x, 0.0f);
  for (int i = 0; i < 4000 && !found; ++i, x = std::nextafter(x, 1.0f)) {
    w2 = P(x, -std::sqrt(1.0f - x * x), 0);
    const P u2 = (v - w2) / (v - w2).norm();
    found = (u1 | u2) == -0.309f;
  }
  ASSERT_TRUE(found);
  Mesh mesh = MakeMesh({v, w2, w1}, {{0, 1, 2}});
  RequestAll(mesh);
  tessmend::SpikeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  remover.CleanBoundary();
  ASSERT_EQ(mesh.n_vertices(), 3u);
  EXPECT_EQ(mesh.point(Mesh::VertexHandle(0)), v);
}

}  // namespace

namespace {

TEST(SpikeRemover, GridsWithSameWayDiagonalsKeepEveryFace) {
  // Such grids have an interior edge between two boundary vertices at two
  // corners; the ear it cuts off is clean and must not start a cascade.
  struct Case {
    int nx, ny;
    Diagonals diagonals;
  };
  const Case cases[] = {
      {10, 10, Diagonals::Rising}, {10, 10, Diagonals::Falling},   {7, 3, Diagonals::Rising},
      {7, 3, Diagonals::Falling},  {9, 9, Diagonals::Alternating}, {2, 2, Diagonals::Rising},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nx << "x" << c.ny << " diagonals " << static_cast<int>(c.diagonals));
    Mesh mesh = RightGrid(c.nx, c.ny, 0.08f, c.diagonals);
    const Mesh before = mesh;
    Stage1 stage(mesh);
    const std::string out = stage.Run();
    EXPECT_EQ(Count(out, "havent spikes\n"), 1) << out;
    ASSERT_EQ(mesh.n_vertices(), before.n_vertices());
    EXPECT_EQ(FaceCorners(mesh), FaceCorners(before));
    // Only the four grid corners (90 degrees) move.
    int moved = 0;
    for (auto v : before.vertices()) moved += (mesh.point(v) - before.point(v)).norm() > 0.0f ? 1 : 0;
    EXPECT_EQ(moved, 4);
  }
}

TEST(SpikeRemover, CleanBoundaryRemovesAComplexVertexWithItsOwnFacesOnly) {
  for (const Diagonals diagonals : {Diagonals::Rising, Diagonals::Falling}) {
    SCOPED_TRACE(static_cast<int>(diagonals));
    // Two holes touching at one vertex; the hole corners next to it are
    // joined by chords, which the removal must not take as complex.
    Mesh mesh = RightGrid(10, 10, 0.08f, diagonals);
    RequestAll(mesh);
    const P pinch(0.4f, 0.4f, 0.0f);
    for (auto f : mesh.faces()) {
      const P c = mesh.calc_face_centroid(f);
      const bool lowerLeft = c[0] > 0.32f && c[0] < 0.4f && c[1] > 0.32f && c[1] < 0.4f;
      const bool upperRight = c[0] > 0.4f && c[0] < 0.48f && c[1] > 0.4f && c[1] < 0.48f;
      if (lowerLeft || upperRight) mesh.delete_face(f, true);
    }
    mesh.garbage_collection();
    ASSERT_EQ(MaxBoundaryEdgesAtAVertex(mesh), 4);
    size_t aroundPinch = 0;
    for (auto v : mesh.vertices())
      if ((mesh.point(v) - pinch).norm() <= 1e-6f)
        for (auto f : mesh.vf_range(v)) {
          (void)f;
          ++aroundPinch;
        }
    ASSERT_GT(aroundPinch, 0u);
    const size_t faces = mesh.n_faces();

    tessmend::SpikeRemover remover(mesh);
    tessmend::ApplyEntrySettings(remover);
    remover.CleanBoundary();
    EXPECT_FALSE(HasVertexAt(mesh, pinch));
    EXPECT_EQ(mesh.n_faces(), faces - aroundPinch);
    EXPECT_LE(MaxBoundaryEdgesAtAVertex(mesh), 2);
  }
}

}  // namespace
