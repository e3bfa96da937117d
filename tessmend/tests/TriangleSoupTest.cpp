/*
 * Runs triangle soups through the repair entry points and checks what comes back: which triangles
 * survive, in what order, and with which corners, normals and trailing bytes. Pass gives the
 * repaired soup, where each triangle carries its own corners, so welding is checked separately by
 * WeldedVertices on the mesh built from the soup. The later tests cover output vectors that
 * already hold elements, or that are the input itself.
 */
#include "MeshFixtures.h"

#include "tessmend/TriangleSoup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace tessmend_test;

namespace {

// Takes the soup by value, so tests can hand over const vectors and braced lists while the call
// gets a modifiable one.
std::vector<STLTri> Pass(std::vector<STLTri> input) {
  std::vector<STLTri> output;
  IRepair::Tessmend(input, output, 0.0f, 0.0f, 0.0f);
  return output;
}

int WeldedVertices(const std::vector<STLTri>& soup) {
  Mesh mesh;
  tessmend::SoupToTriMesh(mesh, soup);
  return static_cast<int>(mesh.n_vertices());
}

TEST(TriangleSoup, EmptyInputGivesEmptyOutput) {
  std::vector<STLTri> input;
  // The output starts with three triangles, so an early return that leaves it alone would fail.
  std::vector<STLTri> output(3, Tri(P(1, 2, 3), P(4, 5, 6), P(7, 8, 9)));
  IRepair::Tessmend(input, output, 1, 2, 3);
  EXPECT_TRUE(output.empty());
}

TEST(TriangleSoup, SharedCornersWeldExactly) {
  const std::vector<STLTri> soup = {Tri(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), Tri(P(1, 0, 0), P(1, 1, 0), P(0, 1, 0))};
  EXPECT_EQ(WeldedVertices(soup), 4);
  const auto out = Pass(soup);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(Corner(out[0], 1), Corner(out[1], 0));
  EXPECT_EQ(Corner(out[0], 2), Corner(out[1], 2));
  // Corner order of each triangle is kept.
  EXPECT_EQ(Corner(out[0], 0), P(0, 0, 0));
  EXPECT_EQ(Corner(out[1], 1), P(1, 1, 0));
}

TEST(TriangleSoup, WeldKeysCompareExactlyAndZeroSignDoesNotMatter) {
  const float nearOne = std::nextafter(1.0f, 2.0f);
  struct Case {
    const char* name;
    P shared;
    P other;
    int vertices;
  };
  // The six corners of each soup include (2, 2, 0) twice. That leaves 5 vertices if the shared and
  // other corners stay apart, and 4 if they weld.
  const Case cases[] = {
      {"negative zero welds with zero", P(0, 0, 0), P(-0.0f, 0, -0.0f), 4},
      {"one ulp apart stays separate", P(1, 0, 0), P(nearOne, 0, 0), 5},
      {"tiny subnormal difference welds", P(0, 0, 0), P(1e-40f, 0, 0), 4},
  };
  for (const auto& c : cases) {
    const std::vector<STLTri> soup = {Tri(c.shared, P(2, 0, 0), P(2, 2, 0)), Tri(c.other, P(2, 2, 0), P(0, 2, 0))};
    EXPECT_EQ(WeldedVertices(soup), c.vertices) << c.name;
  }
}

TEST(TriangleSoup, DroppedTrianglesLetLaterOnesMoveUp) {
  const STLTri good1 = Tri(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
  const STLTri degenerate = Tri(P(5, 5, 5), P(5, 5, 5), P(6, 5, 5));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const STLTri notFinite = Tri(P(nan, 0, 0), P(3, 0, 0), P(3, 1, 0));
  const STLTri infinite = Tri(P(std::numeric_limits<float>::infinity(), 0, 0), P(3, 0, 0), P(3, 1, 0));
  const STLTri good2 = Tri(P(10, 0, 0), P(11, 0, 0), P(10, 1, 0));
  // Four of the six triangles are dropped, so good2 moves from index 5 to index 1 without a gap.
  const auto out = Pass({good1, degenerate, notFinite, good1, infinite, good2});
  ASSERT_EQ(out.size(), 2u);  // the repeated good1 is refused as a complex edge
  EXPECT_EQ(Corner(out[0], 0), P(0, 0, 0));
  EXPECT_EQ(Corner(out[1], 0), P(10, 0, 0));
  EXPECT_EQ(Corner(out[1], 2), P(10, 1, 0));
}

TEST(TriangleSoup, NormalsAreComputedFromCorners) {
  const auto out =
      Pass({Tri(P(0, 0, 0), P(2, 0, 0), P(0, 2, 0), P(1, 0, 0)), Tri(P(5, 0, 0), P(6, 0, 0), P(7, 0, 0), P(0, 0, 1))});
  // Three distinct corners on one line are kept with a zero normal, unlike the triangle with a
  // repeated corner that is dropped in the test above. For the first triangle the edges (2, 0, 0)
  // and (0, 2, 0) give (0, 0, 4), which is (0, 0, 1) at unit length.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(Normal(out[0]), P(0, 0, 1));
  EXPECT_EQ(Normal(out[1]), P(0, 0, 0));  // collinear corners
}

TEST(TriangleSoup, OutputIsShortenedOrExtendedWithZeroFilledTails) {
  const std::vector<STLTri> input = {Tri(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), Tri(P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)),
                                     Tri(P(1, 1, 0), P(2, 1, 0), P(1, 2, 0))};
  STLTri marked = Tri(P(9, 9, 9), P(9, 9, 9), P(9, 9, 9));
  // Marks the trailing bytes so that reused output elements can be told from newly added ones.
  std::memcpy(marked.trailing, "abcd", 4);

  std::vector<STLTri> longer(5, marked);
  auto in = input;
  IRepair::ReMesh(in, longer, 7.0f, -3.0f);
  EXPECT_EQ(longer.size(), 3u);

  std::vector<STLTri> shorter(1, marked);
  IRepair::RemoveNoise(in, shorter, 42.0f);
  // Growing from one element to three keeps element 0 in place and adds two, whose tails must be
  // zero.
  ASSERT_EQ(shorter.size(), 3u);
  EXPECT_EQ(std::memcmp(shorter[0].trailing, "abcd", 4), 0);  // kept element keeps its tail
  const unsigned char zeros[4] = {0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(shorter[1].trailing, zeros, 4), 0);
  EXPECT_EQ(std::memcmp(shorter[2].trailing, zeros, 4), 0);
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Corner(shorter[i], c), Corner(input[i], c));
  // Both calls ran on the same copy, so this byte comparison shows that neither changed its input.
  EXPECT_EQ(std::memcmp(in.data(), input.data(), sizeof(STLTri) * input.size()), 0);
}

TEST(TriangleSoup, SameVectorMayBeInputAndOutput) {
  // The first triangle repeats a corner and is dropped, so the second input is written to slot 0.
  // This catches output that overwrites triangles before they have been read.
  std::vector<STLTri> soup = {Tri(P(0, 0, 0), P(1, 0, 0), P(1, 0, 0)), Tri(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)),
                              Tri(P(1, 0, 0), P(1, 1, 0), P(0, 1, 0))};
  IRepair::Tessmend(soup, soup, 0, 0, 0);
  ASSERT_EQ(soup.size(), 2u);
  EXPECT_EQ(Corner(soup[0], 2), P(0, 1, 0));
  EXPECT_EQ(Corner(soup[1], 1), P(1, 1, 0));
  EXPECT_EQ(Normal(soup[1]), P(0, 0, 1));
}

}  // namespace
