/*
 * Tests noise removal from its single steps up to the public entries. The first group drives
 * SharpEdgeRemover directly on small grids whose face counts can be worked out by hand; the next
 * calls the mesh entry, the flat-array entry and the fixed-file run. The last group sends the same
 * input through both entries by way of the Entry switch and compares the result with the input,
 * either exactly or by distances between surfaces. Printed output is captured around each call,
 * since some tests judge the run by its messages.
 */
#include "MeshFixtures.h"

#include "tessmend/InputScale.h"
#include "tessmend/NoiseSettings.h"
#include "tessmend/SharpEdgeRemover.h"

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <filesystem>
#include <fstream>

using namespace tessmend_test;

namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A grid of x by y cells has 2xy faces. The first case has 96 + 4 faces, so the small piece holds
// 4 of 100 and goes; the second has 190 + 10, exactly 5 %, and stays. The returned number counts
// the pieces found, not those removed: it is 2 in both cases. With a single piece it is 0.
TEST(SharpEdgeRemover, SmallPiecesAreRemovedStrictlyBelowFivePercent) {
  struct Case {
    int bigX, bigY, smallX, smallY;
    size_t facesAfter;
    int components;
  };
  const Case cases[] = {
      {8, 6, 2, 1, 96, 2},    // 96 % and 4 %
      {19, 5, 5, 1, 200, 2},  // exactly 5 % stays
      {8, 6, 0, 0, 96, 0},    // one piece: nothing happens
  };
  for (const auto& c : cases) {
    Mesh mesh;
    AddGrid(mesh, c.bigX, c.bigY, 0.1f);
    if (c.smallX > 0) AddGrid(mesh, c.smallX, c.smallY, 0.1f, P(5, 5, 0));
    RequestAll(mesh);
    tessmend::SharpEdgeRemover remover(mesh);
    tessmend::ApplyEntrySettings(remover);
    EXPECT_EQ(remover.RemoveSmallComponents(tessmend::kSmallPieceShare), c.components);
    EXPECT_EQ(mesh.n_faces(), c.facesAfter);
    // The small grid starts at x = 5 and the big one ends at 0.8, so this shows which piece went.
    // Vertices without faces would be visited as well, so none of the small piece may be left
    // behind.
    for (auto v : mesh.vertices())
      if (c.facesAfter == 96u) EXPECT_LT(mesh.point(v)[0], 4.0f);
  }
}

// The share is taken of all faces, the lone triangle included: 1 of 21 is 4.8 % and goes, 1 of 19
// is 5.3 % and stays, 1 of 11 is 9.1 % and stays.
TEST(SharpEdgeRemover, SingleTriangleIsAPieceOfItsOwn) {
  struct Case {
    int gridX, gridY;
    bool triangleKept;
  };
  for (const Case c : {Case{5, 2, false}, Case{3, 3, true}, Case{5, 1, true}}) {
    Mesh mesh;
    AddGrid(mesh, c.gridX, c.gridY, 0.1f);
    const auto a = mesh.add_vertex(P(9, 9, 0)), b = mesh.add_vertex(P(10, 9, 0)), d = mesh.add_vertex(P(9, 10, 0));
    mesh.add_face(a, b, d);
    const size_t faces = mesh.n_faces();
    RequestAll(mesh);
    tessmend::SharpEdgeRemover remover(mesh);
    tessmend::ApplyEntrySettings(remover);
    remover.RemoveSmallComponents(tessmend::kSmallPieceShare);
    EXPECT_EQ(mesh.n_faces(), c.triangleKept ? faces : faces - 1) << faces;
  }
}

// The flanks' normals differ by 2.9 radians, well above the limit of 2.0944 (about 120 degrees),
// so each edge along x = 0 starts out sharp.
TEST(SharpEdgeRemover, SharpRidgeIsSmoothedThenCutOut) {
  Mesh mesh = SharpRidge(8, 0.05f, 2.9f);
  RequestAll(mesh);
  tessmend::SharpEdgeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  remover.ComputeEdgeAngles();
  testing::internal::CaptureStdout();
  remover.RemoveSharpEdges();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Count(out, "sharpedge cannot be removed!\n"), 1) << out;
  // The ridge and its two rings are gone: the two flanks fall apart.
  EXPECT_EQ(VertexPieces(mesh).size(), 2u);
  mesh.update_face_normals();
  tessmend::EdgeAngleTable after;
  tessmend::ComputeEdgeAngles(mesh, after);
  for (float a : after) EXPECT_LE(a, 2.0944f);
  // The ridge stood at z = 0 and the first row beside it at about -0.05, so a height above -0.01
  // would mean that a ridge vertex survived.
  for (auto v : mesh.vertices()) EXPECT_LT(mesh.point(v)[2], -0.01f);
}

TEST(SharpEdgeRemover, AnAngleEqualToTheLimitIsNotSharp) {
  const float limit = 2.0944f;
  struct Case {
    float angle;
    bool cut;
  };
  for (const Case c : {Case{limit, false}, Case{std::nextafter(limit, 4.0f), true}}) {
    Mesh mesh = RightGrid(8, 8, 0.05f);
    RequestAll(mesh);
    tessmend::SharpEdgeRemover remover(mesh);
    tessmend::ApplyEntrySettings(remover);
    remover.ComputeEdgeAngles();
    // The grid has 9 vertices per row, so 40 is row 4, column 4, the centre, and 41 its right
    // neighbour. They share a side of a cell, which exists whichever way the diagonals run.
    const auto e = mesh.edge_handle(mesh.find_halfedge(Mesh::VertexHandle(40), Mesh::VertexHandle(41)));
    // Written after ComputeEdgeAngles, which fills the table, and before RemoveSharpEdges, which
    // reads it. The mesh itself is flat, so this one entry alone can cause a cut; nextafter makes
    // it the smallest float above the limit.
    remover.edgeAngles[e.idx()] = c.angle;
    const size_t faces = mesh.n_faces();
    testing::internal::CaptureStdout();
    remover.RemoveSharpEdges();
    // Fetching the text also ends the capture. GoogleTest allows one capture per stream at a time,
    // so leaving it open would abort at the next CaptureStdout.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mesh.n_faces() < faces, c.cut) << c.angle;
  }
}

TEST(SharpEdgeRemover, FlatMeshLosesNothingAndPrintsNothing) {
  Mesh mesh = RightGrid(8, 8, 0.05f);
  RequestAll(mesh);
  tessmend::SharpEdgeRemover remover(mesh);
  tessmend::ApplyEntrySettings(remover);
  remover.ComputeEdgeAngles();
  testing::internal::CaptureStdout();
  remover.RemoveSharpEdges();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(mesh.n_faces(), 128u);
}

std::vector<float> GridCoordinates(int n, float s) {
  std::vector<float> xyz;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) xyz.insert(xyz.end(), {i * s, j * s, 0.0f});
  return xyz;
}

// Triangles for the points of GridCoordinates with the same n, cut with alternating diagonals.
std::vector<int> GridIndices(int n) {
  std::vector<int> idx;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Corners run counter-clockwise from the lower left. For n = 10 the first cell has a = 0, b
      // = 1, c = 12 and d = 11, because a row holds n + 1 = 11 points.
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      if ((i + j) % 2 == 1)
        idx.insert(idx.end(), {a, b, d, b, c, d});
      else
        idx.insert(idx.end(), {a, b, c, a, c, d});
    }
  return idx;
}

TEST(FlatArrayRemoveNoise, EmptyArraysComeBackEmptyWithTheRepairLines) {
  std::vector<float> xyz;
  std::vector<int> idx;
  testing::internal::CaptureStdout();
  IRepairWarpper::RemoveNoise(xyz, idx, true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(xyz.empty());
  EXPECT_TRUE(idx.empty());
  // Empty input still passes through the repair stage, which reports both of its rounds with zero
  // counts.
  EXPECT_NE(out.find("remove iter1:0 removesize:0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("remove iter2:0 removesize:0\n"), std::string::npos) << out;
}

TEST(FlatArrayRemoveNoise, WithoutStage1AFlatGridComesBackUnchanged) {
  const int n = 10;
  std::vector<float> xyz = GridCoordinates(n, 0.08f);
  std::vector<int> idx = GridIndices(n);
  xyz.insert(xyz.end(), {3.0f, 3.0f, 3.0f});  // a vertex no triangle uses
  const std::vector<float> xyzIn = xyz;
  const std::vector<int> idxIn = idx;
  testing::internal::CaptureStdout();
  IRepairWarpper::RemoveNoise(xyz, idx, false);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(xyz, xyzIn);
  ASSERT_EQ(idx.size(), idxIn.size());
  // Same triangles with the same orientation, possibly rotated.
  for (size_t t = 0; t < idx.size(); t += 3) {
    // Tries the three cyclic shifts of the input triple. A triple with two corners swapped matches
    // none of them, so a flipped triangle fails, and comparing at the same t also requires the
    // order of the triangles to be kept.
    bool same = false;
    for (int r = 0; r < 3; ++r)
      same = same ||
             (idx[t] == idxIn[t + r] && idx[t + 1] == idxIn[t + (r + 1) % 3] && idx[t + 2] == idxIn[t + (r + 2) % 3]);
    EXPECT_TRUE(same) << t / 3;
  }

  // With stage 1 the unused vertex goes.
  std::vector<float> xyz1 = xyzIn;
  std::vector<int> idx1 = idxIn;
  testing::internal::CaptureStdout();
  IRepairWarpper::RemoveNoise(xyz1, idx1, true);
  testing::internal::GetCapturedStdout();
  // One vertex is three floats; the triangles are as many as before.
  EXPECT_EQ(xyz1.size(), xyzIn.size() - 3);
  EXPECT_EQ(idx1.size(), idxIn.size());
}

TEST(FlatArrayRemoveNoise, BadTrianglesAndPartialTriplesAreDropped) {
  const int n = 10;
  std::vector<float> xyz = GridCoordinates(n, 0.08f);
  // Taken before the two stray floats are appended: 11 * 11 = 121 vertices, so 120 is the highest
  // valid index and 121, used below, is the first invalid one.
  const int vertices = static_cast<int>(xyz.size() / 3);
  std::vector<int> idx = GridIndices(n);
  const size_t good = idx.size();
  idx.insert(idx.end(), {5, 5, 6});                     // repeated corner
  idx.insert(idx.end(), {0, 1, vertices});              // one past the last vertex
  idx.insert(idx.end(), {0, -1, 2});                    // negative
  idx.insert(idx.end(), {0, 1, 1000000});               // far outside
  idx.insert(idx.end(), idx.begin(), idx.begin() + 3);  // duplicate: refused by the kernel
  idx.insert(idx.end(), {7, 8});                        // partial triple
  xyz.insert(xyz.end(), {9.0f, 9.0f});                  // partial coordinate triple
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  IRepairWarpper::RemoveNoise(xyz, idx, false);
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(idx.size(), good);
  EXPECT_EQ(static_cast<int>(xyz.size()), vertices * 3);
  for (int i : idx) EXPECT_TRUE(i >= 0 && i < vertices);
}

// The plane has 575 cells or 1150 faces, the tube nine rings of 8 faces and the tip 4 more, 1226
// in all. More than 1000 left means that the cut took the spike and not much of the plane around
// it.
TEST(MeshRemoveNoise, SpikeAndItsTipAreGoneAndPropertiesKept) {
  auto spike = MakeSpikeOnPlane(24, 0.05f, 0.5f, 0.05f);
  Mesh& mesh = spike.mesh;
  mesh.request_face_normals();
  testing::internal::CaptureStdout();
  IRepair::RemoveNoise(mesh, 123.0f);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Remove Spikes Iter:"), std::string::npos);
  EXPECT_GT(mesh.n_faces(), 1000u);
  for (auto v : mesh.vertices()) EXPECT_LE(mesh.point(v)[2], spike.baseHeight + 1e-6f);
  EXPECT_EQ(VertexPieces(mesh).size(), 1u);
  // Face normals were requested by the caller and must survive. Vertex normals were not, yet the
  // entry leaves them on the mesh, while the status flags, which the caller did not have either,
  // must be gone.
  EXPECT_TRUE(mesh.has_face_normals());
  EXPECT_TRUE(mesh.has_vertex_normals());
  EXPECT_FALSE(mesh.has_face_status());
  EXPECT_FALSE(mesh.has_edge_status());
  EXPECT_FALSE(mesh.has_vertex_status());
}

TEST(MeshRemoveNoise, FloatArgumentHasNoEffect) {
  auto a = MakeSpikeOnPlane(16, 0.05f, 0.4f, 0.05f);
  auto b = MakeSpikeOnPlane(16, 0.05f, 0.4f, 0.05f);
  testing::internal::CaptureStdout();
  IRepair::RemoveNoise(a.mesh, 0.0f);
  IRepair::RemoveNoise(b.mesh, -5.0f);
  testing::internal::GetCapturedStdout();
  // Counts are asserted first because the loop below uses handles of one mesh to read the other.
  // Positions are then compared exactly, without a tolerance.
  ASSERT_EQ(a.mesh.n_vertices(), b.mesh.n_vertices());
  ASSERT_EQ(a.mesh.n_faces(), b.mesh.n_faces());
  for (auto v : a.mesh.vertices()) EXPECT_EQ(a.mesh.point(v), b.mesh.point(v));
}

// Runs a body inside a fresh temporary working folder.
class TemporaryWorkingFolder {
 public:
  // The old folder is noted before the change so that the destructor can return to it. The
  // object's address in the name keeps two live objects of one process apart.
  TemporaryWorkingFolder() {
    previous_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("tessmend-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  // Also runs when a failed ASSERT leaves the test early. The working folder is switched back
  // first, since some systems refuse to delete the current one, and the error_code form keeps a
  // failed deletion from throwing out of a destructor.
  ~TemporaryWorkingFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

TEST(DeveloperTest, RunsBothStagesOnTheFixedFiles) {
#if defined(_WIN32)
  GTEST_SKIP() << "the fixed names are drive paths on Windows";
#endif
  TemporaryWorkingFolder folder;
  Mesh grid = RightGrid(8, 8, 0.08f);
  grid.request_face_normals();
  grid.update_face_normals();
  // Outside Windows a backslash is an ordinary character, so this whole string is one file name
  // inside the temporary folder and no directory has to exist.
  ASSERT_TRUE(OpenMesh::IO::write_mesh(grid, "D:\\dump\\s0.stl"));
  for (auto run : {&IRepair::Test, &IRepairWarpper::Test}) {
    // Clears the result of the previous round; otherwise the second entry could pass on the file
    // written by the first. A file that is not there is no error for remove.
    std::filesystem::remove("D:\\UpperJaw1.stl");
    testing::internal::CaptureStdout();
    run();
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // first line of the output.
    EXPECT_EQ(out.rfind("start:\n", 0), 0u) << out;
    EXPECT_NE(out.find("removehandles time:"), std::string::npos) << out;
    ASSERT_TRUE(std::filesystem::exists("D:\\UpperJaw1.stl"));
    Mesh written;
    ASSERT_TRUE(OpenMesh::IO::read_mesh(written, "D:\\UpperJaw1.stl"));
    EXPECT_EQ(written.n_faces(), 128u);
  }
}

}  // namespace

namespace {

// How noise removal ran: on the mesh itself, or through the flat arrays with stage 1 on.
enum class Entry { Mesh, Arrays };

// Works on a copy, so the caller can compare the result with its input. The array route converts
// to flat arrays and builds a new mesh from what comes back, so vertex numbers match the input
// only if no vertex was dropped.
Mesh RunRemoveNoise(const Mesh& input, Entry entry) {
  Mesh mesh = input;
  testing::internal::CaptureStdout();
  if (entry == Entry::Mesh) {
    IRepair::RemoveNoise(mesh, 0.0f);
  } else {
    std::vector<float> xyz;
    std::vector<int> idx;
    ToArrays(input, xyz, idx);
    IRepairWarpper::RemoveNoise(xyz, idx, true);
    mesh = FromArrays(xyz, idx);
  }
  testing::internal::GetCapturedStdout();
  return mesh;
}

float NearestOf(const std::vector<P>& points, const P& p) {
  float best = std::numeric_limits<float>::infinity();
  for (const P& q : points) best = std::min(best, (q - p).norm());
  return best;
}

// Stays infinite for a vertex without neighbours.
float ShortestEdgeAt(const Mesh& mesh, Mesh::VertexHandle v) {
  float best = std::numeric_limits<float>::infinity();
  for (auto w : mesh.vv_range(v)) best = std::min(best, (mesh.point(w) - mesh.point(v)).norm());
  return best;
}

TEST(RemoveNoise, CleanJawComesBackWithTheSameFaces) {
  for (const Diagonals diagonals : {Diagonals::Rising, Diagonals::Falling})
    for (const Entry entry : {Entry::Mesh, Entry::Arrays}) {
      SCOPED_TRACE(testing::Message() << "diagonals " << static_cast<int>(diagonals) << " entry "
                                      << static_cast<int>(entry));
      const Mesh jaw = MakeJaw(diagonals);
      const Mesh out = RunRemoveNoise(jaw, entry);
      ASSERT_EQ(out.n_vertices(), jaw.n_vertices());
      // FaceCorners turns each triple to begin at its lowest number, so another starting corner is
      // accepted, but face order, vertex numbers and orientation must agree.
      EXPECT_EQ(FaceCorners(out), FaceCorners(jaw));
      // Only the four corners of the band (sharper than about 108 degrees) move.
      int moved = 0;
      for (auto v : jaw.vertices()) moved += out.point(v) != jaw.point(v) ? 1 : 0;
      EXPECT_EQ(moved, 4);
    }
}

// Measures in both directions: from the result to the clean surface, which finds remains of spikes
// and shifted points, and from the clean surface to the result, which finds holes. Either one
// alone would miss the other kind of damage.
TEST(RemoveNoise, SpikesGoAndTheSurfaceAwayFromThemStays) {
  struct Case {
    const char* name;
    Mesh clean;
    float spikeHeight, reach;
  };
  const Case cases[] = {
      // A spike's neighbourhood is smoothed over a few rings of faces.
      {"jaw rising", MakeJaw(Diagonals::Rising), 1.0f, 2.0f},
      {"jaw falling", MakeJaw(Diagonals::Falling), 1.0f, 2.0f},
      {"grid rising", RightGrid(60, 60, 0.08f, Diagonals::Rising), 0.6f, 0.8f},
      {"grid falling", RightGrid(60, 60, 0.08f, Diagonals::Falling), 0.6f, 0.8f},
  };
  for (const Case& c : cases)
    for (const Entry entry : {Entry::Mesh, Entry::Arrays}) {
      SCOPED_TRACE(testing::Message() << c.name << " entry " << static_cast<int>(entry));
      Mesh spiky = c.clean;
      // Spikes keep 1.5 times the reach from the border, 3 on the jaws and 1.2 on the grids, so
      // smoothing around them does not mix with changes at the border. The returned points are the
      // places before the pull.
      const std::vector<P> spikes = AddSpikes(spiky, 12, c.spikeHeight, 1.5f * c.reach);
      const Mesh out = RunRemoveNoise(spiky, entry);
      ASSERT_GT(out.n_faces(), 0u);
      // Distances are exact only below the cell of 0.5 and at least 0.5 beyond it. The distance
      // limits below, at most 0.25, stay under that, so a point too far away to be measured still
      // fails.
      const SurfaceDistance toClean(c.clean, 0.5f);
      const SurfaceDistance toOut(out, 0.5f);
      float tips = 0.0f, moved = 0.0f;
      for (auto v : out.vertices()) {
        const float d = toClean(out.point(v));
        tips = std::max(tips, d);
        // Points near a spike count only towards the looser limit on tips, a quarter of the
        // spike's height.
        if (NearestOf(spikes, out.point(v)) > c.reach) moved = std::max(moved, d);
      }
      EXPECT_LT(tips, 0.25f * c.spikeHeight);
      EXPECT_LT(moved, 0.02f);
      // Nothing away from the spikes is cut out, and the border stays
      // within one edge length of where it was.
      float lost = 0.0f, recededEdges = 0.0f;
      for (auto v : c.clean.vertices()) {
        const float d = toOut(c.clean.point(v));
        if (c.clean.is_boundary(v))
          recededEdges = std::max(recededEdges, d / ShortestEdgeAt(c.clean, v));
        else if (NearestOf(spikes, c.clean.point(v)) > c.reach)
          lost = std::max(lost, d);
      }
      EXPECT_LT(lost, 0.02f);
      EXPECT_LT(recededEdges, 1.0f);
    }
}

// ---- inputs outside a jaw's size and density ----

// Points, faces and the caller's properties exactly as they were.
void ExpectSameMesh(const Mesh& out, const Mesh& in) {
  // In a helper a failed ASSERT returns from the helper only; it guards the loop, which reads one
  // mesh with handles of the other.
  ASSERT_EQ(out.n_vertices(), in.n_vertices());
  for (auto v : in.vertices()) {
    const P a = out.point(v), b = in.point(v);
    // NaN is unequal to itself, so a plain comparison would reject the mesh whose NaN has to come
    // back untouched.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k])));
  }
  EXPECT_EQ(FaceCorners(out), FaceCorners(in));
  EXPECT_EQ(out.has_face_status(), in.has_face_status());
  EXPECT_EQ(out.has_vertex_normals(), in.has_vertex_normals());
}

// Runs an entry on a copy of the input, with its output and error lines.
struct EntryRun {
  Mesh out;
  std::vector<float> xyz;
  std::vector<int> idx;
  std::string error;
};
// For the mesh entry the flat arrays stay empty; for the array entry the mesh is rebuilt from
// them. Both streams are captured, but only the error text is kept, because refusals are reported
// there.
EntryRun RunEntry(const Mesh& input, Entry entry) {
  EntryRun run;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  if (entry == Entry::Mesh) {
    run.out = input;
    IRepair::RemoveNoise(run.out, 0.0f);
  } else {
    ToArrays(input, run.xyz, run.idx);
    IRepairWarpper::RemoveNoise(run.xyz, run.idx, true);
    run.out = FromArrays(run.xyz, run.idx);
  }
  run.error = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return run;
}

// An input the stages' fixed settings cannot serve (far coarser or finer
// than a jaw scan, or too far from the origin for single precision) is
// refused with a line that says why, and comes back as it was.
TEST(RemoveNoise, InputsTheStagesCannotServeComeBackUnchanged) {
  Mesh notFinite = MakeJaw(Diagonals::Rising);
  notFinite.point(Mesh::VertexHandle(500))[1] = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Mesh mesh;
    const char* why;
  };
  // The cube has 12 sides of length 10 and 6 diagonals of about 14.1, so its median edge is 10, as
  // the message must say. At 1e6 neighbouring floats lie 0.0625 apart, a sizeable part of the
  // jaw's steps of roughly 0.2, which is why distance from the origin is a reason of its own.
  const Case cases[] = {
      {"a cube of twelve triangles, 10 mm", GridCube(10.0f, 1), "median edge of 10"},
      {"a coarse torus", Torus(10.0f, 3.0f, 16, 8), "median edge of"},
      {"a ball 0.1 mm across", Icosphere(3, 0.05f), "median edge of 0.00"},
      {"a 113 mm ball of 20,480 triangles far from the origin", Moved(Icosphere(5, 56.0f), P(1000, 1000, 1000)),
       "median edge of"},
      {"a jaw a kilometre from the origin", Moved(MakeJaw(Diagonals::Rising), P(1e6f, 0, 0)),
       "too far from the origin"},
      {"a coordinate that is not finite", notFinite, "not finite"},
  };
  for (const Case& c : cases)
    for (const Entry entry : {Entry::Mesh, Entry::Arrays}) {
      SCOPED_TRACE(testing::Message() << c.name << " entry " << static_cast<int>(entry));
      const EntryRun run = RunEntry(c.mesh, entry);
      EXPECT_NE(run.error.find("not served"), std::string::npos) << run.error;
      EXPECT_NE(run.error.find(c.why), std::string::npos) << run.error;
      EXPECT_NE(run.error.find("returned unchanged"), std::string::npos) << run.error;
      ExpectSameMesh(run.out, c.mesh);
    }
}

// What it serves it cleans within bounds: never more than four times the
// input's faces, never nothing; a mesh far from the origin is cleaned as well
// as one at the origin.
TEST(RemoveNoise, ServedInputsStayWithinTheirBounds) {
  Mesh noisyBall = Icosphere(5, 6.0f);  // 0.3 mm edges, every point thrown off by about half of one
  // A fixed seed, so that a failure can be repeated with the same ball.
  std::mt19937 random(3);
  std::normal_distribution<float> jitter(0.0f, 0.15f);
  for (auto v : noisyBall.vertices()) noisyBall.point(v) += P(jitter(random), jitter(random), jitter(random));
  struct Case {
    const char* name;
    Mesh mesh;
  };
  const Case cases[] = {
      {"a dense torus", Torus(10.0f, 3.0f, 200, 60)},
      {"a dense cube", GridCube(20.0f, 80)},
      {"a noisy ball", noisyBall},
  };
  for (const Case& c : cases)
    for (const Entry entry : {Entry::Mesh, Entry::Arrays}) {
      SCOPED_TRACE(testing::Message() << c.name << " entry " << static_cast<int>(entry));
      const EntryRun run = RunEntry(c.mesh, entry);
      // An input handed back unchanged would meet both face limits below; the empty error text
      // shows that it was not refused.
      EXPECT_EQ(run.error, "");
      EXPECT_GT(run.out.n_faces(), 0u);
      EXPECT_LE(run.out.n_faces(), tessmend::kMaxGrowth * c.mesh.n_faces());
    }
  // A smooth torus has nothing to remove.
  EXPECT_EQ(RunEntry(cases[0].mesh, Entry::Mesh).out.n_faces(), cases[0].mesh.n_faces());

  // Near 5000 floats are about 0.0005 apart. Moving there and back therefore shifts points by far
  // less than the 0.01 allowed at the end, while the face count must agree exactly.
  const P far(5000, 5000, 300);
  const Mesh clean = MakeJaw(Diagonals::Rising);
  Mesh spiky = clean;
  AddSpikes(spiky, 12, 1.0f, 3.0f);
  const Mesh atOrigin = RunEntry(spiky, Entry::Mesh).out;
  const EntryRun away = RunEntry(Moved(spiky, far), Entry::Mesh);
  EXPECT_EQ(away.error, "");
  EXPECT_EQ(away.out.n_faces(), atOrigin.n_faces());
  const SurfaceDistance toOrigin(atOrigin, 0.5f);
  float worst = 0.0f;
  // Takes the offset off again before measuring against the result at the origin.
  for (auto v : away.out.vertices()) worst = std::max(worst, toOrigin(away.out.point(v) - far));
  EXPECT_LT(worst, 0.01f);
}

// Where the stages would leave nothing (a strip one cell wide is all
// border), the input comes back as it was, with a line that says so.
TEST(RemoveNoise, NothingLeftGivesTheInputBack) {
  // 100 cells give 200 faces and 202 vertices, all of them on the border. The edges of 0.2 are
  // close to the jaw's, so what is expected is the message about nothing being left, not a refusal
  // for size.
  const Mesh ribbon = Ribbon(100, 0.2f);
  for (const Entry entry : {Entry::Mesh, Entry::Arrays}) {
    SCOPED_TRACE(static_cast<int>(entry));
    const EntryRun run = RunEntry(ribbon, entry);
    EXPECT_NE(run.error.find("nothing of the mesh would be left; it is returned unchanged"), std::string::npos)
        << run.error;
    ExpectSameMesh(run.out, ribbon);
  }
}

}  // namespace
