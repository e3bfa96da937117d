/*
 * Checks Landora from voxel grid to final point and direction, on meshes and graphs generated here
 * so that the right answers can be worked out independently. The first tests look at the
 * voxelization alone, the next feed it to small linear graphs run by OpenCV, and others cover
 * refused model files and the choice of the heuristic. The last ones measure the heuristic against
 * the known frames of synthetic teeth and against a leaning block. What a constructor prints to
 * standard output is captured, as it is the only report of how loading went that the tests read
 * besides Backend.
 */
#include <gtest/gtest.h>
#include <vtkCubeSource.h>
#include <vtkGenericCell.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTriangleFilter.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>

#include "platform/PlatformPaths.h"
#include "predict/Landora.h"
#include "tests/support/GraphDefWriter.h"
#include "tests/support/OrientedJaws.h"
#include "tests/support/TestOutput.h"

namespace {

constexpr int kN = Landora::kGridSize;
// 262144 at 64 a side, which still fits an int; the weight tables, six times as long, are sized in
// std::size_t.
constexpr int kCells = kN * kN * kN;

// The cube source makes four-sided faces, so they are split into the triangles DistanceToMesh
// counts on. Update has to run before GetOutput, which does not execute the filter by itself.
vtkSmartPointer<vtkPolyData> Box(double x0, double x1, double y0, double y1, double z0, double z1) {
  auto cube = vtkSmartPointer<vtkCubeSource>::New();
  cube->SetBounds(x0, x1, y0, y1, z0, z1);
  auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
  triangles->SetInputConnection(cube->GetOutputPort());
  triangles->Update();
  return triangles->GetOutput();
}

// Distance from p to the mesh, over every triangle (no locator).
double DistanceToMesh(vtkPolyData* mesh, const double p[3], double closest[3] = nullptr) {
  // Compares squared distances and takes the root once at the end. For a mesh without cells
  // `closest` stays unset and the result is the huge starting value's root.
  auto cell = vtkSmartPointer<vtkGenericCell>::New();
  double best = 1e300;
  for (vtkIdType i = 0; i < mesh->GetNumberOfCells(); ++i) {
    mesh->GetCell(i, cell);
    double c[3], pc[3], w[3], d2 = 0;
    int sub = 0;
    // `w` receives one weight per point of the cell, so its three places are enough for triangles
    // but not for larger cells.
    cell->EvaluatePosition(p, c, sub, pc, d2, w);
    if (d2 < best) {
      best = d2;
      if (closest) std::copy(c, c + 3, closest);
    }
  }
  return std::sqrt(best);
}

// Adds a tenth of the extent on both sides of each axis: 0 to 10 becomes -1 to 11. The order is
// min, max per axis, as in VTK bounds. The constant-graph test expects getFACC to map fractions
// into this same box, so the two have to agree.
std::array<double, 6> Widened(vtkPolyData* mesh) {
  double b[6];
  mesh->GetBounds(b);
  std::array<double, 6> w;
  for (int a = 0; a < 3; ++a) {
    const double e = b[2 * a + 1] - b[2 * a];
    w[2 * a] = b[2 * a] - 0.1 * e;
    w[2 * a + 1] = b[2 * a + 1] + 0.1 * e;
  }
  return w;
}

// A failed write is recorded but does not stop the test, which then goes on with a path that may
// not be readable.
std::string WriteGraph(const std::string& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  EXPECT_TRUE(molvra::test::WriteBytesFile(path, bytes));
  return path;
}

// With all weights zero the grid has no influence, so the six outputs are exactly the bias.
std::string ConstantGraph(const std::vector<float>& bias) {
  return molvra::test::LinearGridGraph(kN, std::vector<float>(static_cast<std::size_t>(kCells) * 6, 0.0f), bias);
}

// Each test gets its own fixture object and calls MakeTempDir anew before its body runs.
class LandoraTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = molvra::test::MakeTempDir("landora"); }
  std::string folder;
};

TEST_F(LandoraTest, VoxelsOfTheLowXHalfInXFastestOrder) {
  double bounds[6] = {0, 10, 0, 10, 0, 10};
  Landora predictor(Landora::kHeuristic);
  std::vector<float> grid = {7.0f};  // appended to, never cleared
  // The box overshoots the bounds everywhere except at x = 5, the middle of 0 to 10, so that one
  // face alone decides which voxels are filled.
  predictor.STL2Voxel(Box(-1, 5, -1, 11, -1, 11), kN, grid, bounds);
  ASSERT_EQ(grid.size(), static_cast<std::size_t>(kCells) + 1);
  EXPECT_EQ(grid[0], 7.0f);
  long ones = 0;
  for (int v = 0; v < kCells; ++v) {
    const float value = grid[v + 1];
    ASSERT_TRUE(value == 0.0f || value == 1.0f);
    if (value == 0.0f) continue;
    ++ones;
    // The grid runs fastest along x, so v % kN is the x index. One layer past the middle is
    // tolerated here.
    EXPECT_LE(v % kN, kN / 2) << "a one at high x, voxel " << v;
  }
  // The count may be off by one full layer of 64 x 64 voxels, since the face lies on the border
  // between two layers.
  EXPECT_LE(std::abs(ones - static_cast<long>(kCells / 2)), static_cast<long>(kN * kN));
}

TEST_F(LandoraTest, EachAxisHasItsOwnSpacingAndHalfVoxelOrigin) {
  // A 10 x 20 x 40 box; the mesh ends between the centres of voxels 20|21
  // along x, 36|37 along y and 10|11 along z, so exactly 21 x 37 x 11
  // centres lie inside when spacing = extent/64 and origin = min + spacing/2.
  double bounds[6] = {0, 10, 0, 20, 0, 40};
  const double sx = 10.0 / kN, sy = 20.0 / kN, sz = 40.0 / kN;
  Landora predictor(Landora::kHeuristic);
  std::vector<float> grid;
  // Along x the spacing is 10/64 = 0.15625 and the mesh ends at 3.28125, between the centres at
  // 3.203 (voxel 20) and 3.359 (voxel 21). Ending half a voxel from both keeps rounding from
  // changing the result.
  predictor.STL2Voxel(Box(-1, 21 * sx, -1, 37 * sy, -1, 11 * sz), kN, grid, bounds);
  ASSERT_EQ(grid.size(), static_cast<std::size_t>(kCells));
  for (int k = 0; k < kN; ++k)
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i) {
        const bool inside = i < 21 && j < 37 && k < 11;
        ASSERT_EQ(grid[i + kN * (j + kN * k)], inside ? 1.0f : 0.0f) << i << " " << j << " " << k;
      }
}

// The first three outputs are fractions of the widened box: all 0 is its lowest corner and all 1
// its highest. Both lie off the crown, so the returned point has to be the nearest one on the
// mesh.
TEST_F(LandoraTest, ConstantGraphOutputsGoToTheCornersOfTheWidenedBoxThenOntoTheCrown) {
  const molvra::test::SyntheticTooth tooth = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 6);
  double before[6];
  tooth.crown->GetBounds(before);
  const std::array<double, 6> box = Widened(tooth.crown);
  struct Row {
    float fraction;
    double corner[3];
  };
  const Row rows[] = {{0.0f, {box[0], box[2], box[4]}}, {1.0f, {box[1], box[3], box[5]}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fraction);
    // 0.25, -0.5 and 2 are exact in float, so they can be compared as doubles later. Their length
    // is not 1, which also shows that the direction comes back without being normalized.
    const std::string path = WriteGraph(folder, "constant.pb",
                                        ConstantGraph({row.fraction, row.fraction, row.fraction, 0.25f, -0.5f, 2.0f}));
    Landora predictor(path.c_str());
    ASSERT_EQ(predictor.Backend(), "opencv-dnn");
    double point[3], direction[3], again[3], againDirection[3];
    ASSERT_TRUE(predictor.getFACC(tooth.crown, point, direction));
    // A second call on the same predictor must give identical values, so no state may carry over
    // from one run to the next.
    ASSERT_TRUE(predictor.getFACC(tooth.crown, again, againDirection));
    double expected[3];
    // The expected point comes from the search over every triangle, independent of how getFACC
    // finds it.
    DistanceToMesh(tooth.crown, row.corner, expected);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(point[a], expected[a], 1e-6);
      EXPECT_EQ(point[a], again[a]);
      EXPECT_EQ(direction[a], againDirection[a]);
    }
    EXPECT_LT(DistanceToMesh(tooth.crown, point), 1e-6);
    EXPECT_DOUBLE_EQ(direction[0], 0.25);
    EXPECT_DOUBLE_EQ(direction[1], -0.5);
    EXPECT_DOUBLE_EQ(direction[2], 2.0);
    double after[6];
    tooth.crown->GetBounds(after);
    // Equal bounds before and after show that the caller's crown was not moved or scaled.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(before[i], after[i]);
  }
}

TEST_F(LandoraTest, GridDependentGraphGivesTheValuesOfTheGrid) {
  // Output 0: occupied fraction; output 1: occupied voxels of the low-x half;
  // output 2: occupied voxels of the high-z half, weighted by 1/1000.
  std::vector<float> weights(static_cast<std::size_t>(kCells) * 6, 0.0f);
  // Weight v * 6 + o links voxel v to output o. v % kN is the x index and v / (kN * kN) the z
  // index, so this also catches a grid whose axes get swapped on the way into the network.
  for (int v = 0; v < kCells; ++v) {
    weights[v * 6 + 0] = 1.0f / kCells;
    if (v % kN < kN / 2) weights[v * 6 + 1] = 1.0f;
    if (v / (kN * kN) >= kN / 2) weights[v * 6 + 2] = 0.001f;
  }
  const std::vector<float> bias = {0, 0, 0, 3, 4, 5};
  const std::string path = WriteGraph(folder, "grid.pb", molvra::test::LinearGridGraph(kN, weights, bias));
  Landora predictor(path.c_str());
  const molvra::test::SyntheticTooth tooth = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 6);
  std::array<double, 6> box = Widened(tooth.solid);
  std::vector<float> grid;
  predictor.STL2Voxel(tooth.solid, kN, grid, box.data());
  double fraction = 0, lowX = 0, highZ = 0;
  // The same three sums taken directly from the grid, in double, as the reference for the
  // network's float results.
  for (int v = 0; v < kCells; ++v) {
    fraction += grid[v] / kCells;
    if (v % kN < kN / 2) lowX += grid[v];
    if (v / (kN * kN) >= kN / 2) highZ += grid[v] * 0.001;
  }
  // An almost empty grid would let the comparisons below pass with values near zero.
  ASSERT_GT(lowX, 1000);
  const LandoraOutput out = predictor.predict(&grid, kN);
  ASSERT_TRUE(out.ok);
  EXPECT_NEAR(out.values[0], fraction, 1e-5);
  EXPECT_NEAR(out.values[1], lowX, lowX * 1e-5);
  // Relative tolerances, because the network adds up many floats; the small absolute part keeps
  // the bound above zero if the sum is zero.
  EXPECT_NEAR(out.values[2], highZ, highZ * 1e-4 + 1e-6);
  EXPECT_EQ(out.values[3], 3.0f);
  EXPECT_EQ(out.values[5], 5.0f);

  // 63^3 is 250047 values. The first call claims 64 for them, so size and n disagree; in the
  // second they agree but do not fit the graph.
  std::vector<float> short63(63 * 63 * 63, 1.0f);
  EXPECT_FALSE(predictor.predict(&short63, kN).ok);
  EXPECT_FALSE(predictor.predict(&short63, 63).ok) << "the graph is made for 64^3";
}

TEST_F(LandoraTest, RefusedModelsMakeEveryPredictionFail) {
  const std::string good = ConstantGraph({0.5f, 0.5f, 0.5f, 0, 0, 1});
  // A fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(11);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // Well formed and holding both "0" and "add_1", so the ReadFile node is what sets this graph
  // apart from an acceptable one.
  molvra::test::GraphDefWriter reader;
  reader.AddNode("0", "Placeholder", {}, {molvra::test::GraphDefWriter::TypeAttr("dtype", 1)});
  reader.AddNode("name", "Const", {});
  reader.AddNode("file", "ReadFile", {"name"});
  reader.AddNode("add_1", "Add", {"0", "file"});
  // Found in the working folder only: a relative name is taken from the
  // program folder, whatever folder started the program.
  const std::string relative = "landora-working-folder-only.pb";
  ASSERT_TRUE(molvra::test::WriteBytesFile(relative, good));
  struct Row {
    const char* what;
    std::string path;
  };
  const Row rows[] = {
      {"missing file", folder + "/none.pb"},
      {"truncated file", WriteGraph(folder, "truncated.pb", good.substr(0, good.size() / 2))},
      {"random bytes", WriteGraph(folder, "random.pb", noise)},
      {"a ReadFile node", WriteGraph(folder, "readfile.pb", reader.Bytes())},
      {"no add_1", WriteGraph(folder, "noadd.pb",
                              molvra::test::LinearGridGraph(kN, std::vector<float>(kCells * 6u, 0.0f),
                                                            std::vector<float>(6, 0.5f), "output"))},
      {"working folder", relative},
  };
  const molvra::test::SyntheticTooth tooth = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 4);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::internal::CaptureStdout();
    Landora predictor(row.path.c_str());
    const std::string status = testing::internal::GetCapturedStdout();
    // "OKOKOK" is what a successful load prints, as the good graph shows further down.
    EXPECT_NE(status, "OKOKOK");
    EXPECT_EQ(predictor.Backend(), "none");
    // Recognizable values that must survive the call: a failed prediction may not write to its
    // output arguments.
    double point[3] = {7, 8, 9}, direction[3] = {1, 2, 3};
    EXPECT_FALSE(predictor.getFACC(tooth.crown, point, direction));
    EXPECT_EQ(point[0], 7);
    EXPECT_EQ(point[2], 9);
    EXPECT_EQ(direction[1], 2);
  }
  // This file lies in the working folder and not in the test's temporary one, so it is removed by
  // hand.
  std::remove(relative.c_str());

  // The same graph by its full path loads.
  testing::internal::CaptureStdout();
  Landora loaded(WriteGraph(folder, "good.pb", good).c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "OKOKOK");
  double point[3] = {7, 8, 9}, direction[3] = {1, 2, 3};
  EXPECT_FALSE(loaded.getFACC(vtkSmartPointer<vtkPolyData>::New(), point, direction)) << "empty crown";
  // The box has no extent along z (2 to 2), so there is no volume to divide into voxels.
  EXPECT_FALSE(loaded.getFACC(Box(0, 1, 0, 1, 2, 2), point, direction)) << "flat box";
  EXPECT_EQ(point[0], 7);
  EXPECT_EQ(direction[2], 3);
  // Also shows that the two failures before it did not spoil the loaded predictor.
  EXPECT_TRUE(loaded.getFACC(tooth.crown, point, direction));
}

TEST(LandoraChoice, HeuristicWhenAskedOrWhenTheProgramFolderHasNoGraph) {
  // The empty and null names are expected to give the heuristic only when no default graph lies in
  // the program folder, so the test stops here if there is one.
  ASSERT_FALSE(std::ifstream(molvra::platform::GetExePath() + Landora::kDefaultGraphFile).good());
  testing::internal::CaptureStdout();
  Landora empty("");
  Landora none(nullptr);
  Landora named(Landora::kHeuristic);
  // Three "OK" from each of the three constructors.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "OKOKOKOKOKOKOKOKOK");
  EXPECT_EQ(empty.Backend(), "heuristic");
  EXPECT_EQ(none.Backend(), "heuristic");
  EXPECT_EQ(named.Backend(), "heuristic");
}

// Angle in degrees between two directions.
double Degrees(const CVector3d& a, const CVector3d& b) {
  // Neither vector may have zero length, as the product of the lengths is the divisor.
  const double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (a.Length() * b.Length());
  // Rounding can push the cosine of parallel vectors slightly past 1, where acos gives NaN.
  return std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / M_PI;
}

TEST(LandoraHeuristic, EveryCrownOfBothJawsInTheOrientationFrame) {
  const molvra::test::OrientedJaws jaws = molvra::test::MakeOrientedJaws(20000);
  Landora predictor(Landora::kHeuristic);
  std::vector<double> angles, faDistances;
  for (int arch = 0; arch < 2; ++arch)
    for (const auto& [id, tooth] : jaws.jaw[arch].teeth) {
      SCOPED_TRACE(id);
      // The crown and its reference points and directions are all converted with the same arch, so
      // they can be compared in one frame.
      vtkSmartPointer<vtkPolyData> crown = jaws.Placed(arch, tooth.crown);
      double point[3], direction[3], again[3], againDirection[3];
      ASSERT_TRUE(predictor.getFACC(crown, point, direction));
      ASSERT_TRUE(predictor.getFACC(crown, again, againDirection));
      for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(point[a], again[a]);
        EXPECT_EQ(direction[a], againDirection[a]);
      }
      const CVector3d axis = jaws.Direction(arch, tooth.axis3);  // toward the crown's top
      const double angle = Degrees(CVector3d(direction[0], direction[1], direction[2]), axis);
      angles.push_back(angle);
      EXPECT_LT(angle, 20.0);
      EXPECT_LT(DistanceToMesh(crown, point), 1e-6);
      const CVector3d origin = jaws.Point(arch, tooth.origin);
      const CVector3d facial = jaws.Direction(arch, tooth.axis2);
      const CVector3d offset(point[0] - origin[0], point[1] - origin[1], point[2] - origin[2]);
      // The offset from the tooth's origin is projected on its facial axis; a positive result puts
      // the point on the facial side.
      EXPECT_GT(offset[0] * facial[0] + offset[1] * facial[1] + offset[2] * facial[2], 0.0) << "lingual half";
      const CVector3d fa = jaws.Point(arch, tooth.faPoint);
      faDistances.push_back(CVector3d(point[0] - fa[0], point[1] - fa[1], point[2] - fa[2]).Length());
    }
  std::sort(angles.begin(), angles.end());
  // Guards the median and worst values below. Both lists grow in the same loop, so testing one is
  // enough.
  ASSERT_FALSE(angles.empty());
  std::sort(faDistances.begin(), faDistances.end());
  // Printed for the reader only: the distance to the generator's FA point has no limit in this
  // test, while the angle was limited crown by crown above.
  std::cout << "long axis error over " << angles.size() << " crowns: median " << angles[angles.size() / 2]
            << " deg, worst " << angles.back() << " deg; FA point from the generator's: median "
            << faDistances[faDistances.size() / 2] << " mm, worst " << faDistances.back() << " mm" << std::endl;
}

// A crown whose labial face leans (a sheared block, as a proclined incisor):
// its principal axis leans with it, and a walk across that axis would leave
// the crown low or high on its face, down at its cut border for a short
// crown. The FA point stays at the crown's mid height.
TEST(LandoraHeuristic, TheFaPointOfALeaningCrownIsAtItsMidHeight) {
  Landora predictor(Landora::kHeuristic);
  for (const double lean : {25.0, 35.0}) {
    SCOPED_TRACE(lean);
    auto shear = vtkSmartPointer<vtkTransform>::New();
    const double k = std::tan(lean * M_PI / 180.0);
    // Row by row, this keeps x and y and sets z to z + k * (y - 11), so the middle height y = 11
    // stays in place. At 25 degrees k is about 0.466, and the edge at y = 14 moves by about 1.4.
    const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, k, 1, -k * 11.0, 0, 0, 0, 1};
    shear->SetMatrix(matrix);
    auto sheared = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
    sheared->SetInputData(Box(-4, 4, 8, 14, 8, 16));  // an upper crown, 6 mm high, labial toward +z
    sheared->SetTransform(shear);
    sheared->Update();
    vtkSmartPointer<vtkPolyData> crown = sheared->GetOutput();
    double point[3], direction[3];
    ASSERT_TRUE(predictor.getFACC(crown, point, direction));
    EXPECT_LT(DistanceToMesh(crown, point), 1e-6);
    // The shear leaves y alone, so the block still runs from 8 to 14 and this is the height as a
    // fraction. The limits 0.3 and 0.7 allow y from 9.8 to 12.2.
    const double height = (point[1] - 8.0) / 6.0;
    EXPECT_GT(height, 0.3) << "y " << point[1];
    EXPECT_LT(height, 0.7) << "y " << point[1];
    // 12 is the middle of the block's depth, 8 to 16; the second term shifts it by the shear at
    // the point's own height.
    EXPECT_GT(point[2], 12.0 + k * (point[1] - 11.0)) << "lingual half";
  }
}

}  // namespace
