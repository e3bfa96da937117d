/*
 * Exercises the triangle helpers against small triangles whose answers can be worked out by hand.
 * The expected values also fix the border cases: a point on the circumcircle counts as outside,
 * and collinear or coincident corners are refused. Where a helper writes to an output argument,
 * the tests fill it beforehand so that a refused call can be seen to leave it alone.
 */
#include "tessmend/TriangleGeometry.h"

#include <gtest/gtest.h>

using tessmend::Vec3;

namespace {

TEST(TriangleGeometry, CircumcircleTest) {
  const Vec3 a(0, 0, 0), b(1, 0, 0), q(0, 1, 0);
  // The circle has centre (0.5, 0.5) and squared radius 0.5. The point (1, 1) lies at exactly 0.5,
  // while (0.9, 0.9) gives 0.16 + 0.16 = 0.32 and is inside.
  EXPECT_FALSE(tessmend::InCircumcircle(Vec3(1, 1, 0), a, b, q));  // on the circle
  EXPECT_TRUE(tessmend::InCircumcircle(Vec3(0.9f, 0.9f, 0), a, b, q));
  EXPECT_TRUE(tessmend::InCircumcircle(Vec3(0.5f, 0.5f, 0), a, b, q));
  EXPECT_FALSE(tessmend::InCircumcircle(Vec3(2, 2, 0), a, b, q));
  for (const Vec3& p : {Vec3(1, 0, 0), Vec3(0.5f, 0.1f, 0), Vec3(1, 1, 1), Vec3(100, 0, 0)})
    EXPECT_FALSE(tessmend::InCircumcircle(p, a, b, Vec3(2, 0, 0)));  // collinear corners
}

TEST(TriangleGeometry, PointInTriangleByAreas) {
  const Vec3 a(0, 0, 0), b(3, 0, 0), c(0, 3, 0), n(0, 0, 1);
  // The height along the normal is ignored: z = 5 and z = -2 both project to (1, 1), inside the
  // triangle. The point (3, 3) fails because x + y = 6 exceeds the 3 of the slanted edge.
  EXPECT_TRUE(tessmend::PointInTriangle(Vec3(1, 1, 5), a, b, c, n));
  EXPECT_TRUE(tessmend::PointInTriangle(Vec3(1, 1, -2), a, b, c, n));
  EXPECT_FALSE(tessmend::PointInTriangle(Vec3(3, 3, 1), a, b, c, n));
  EXPECT_FALSE(tessmend::PointInTriangle(Vec3(-0.5f, 1, 0), a, b, c, n));
}

TEST(TriangleGeometry, ClosestPointByRegion) {
  const Vec3 v0(0, 0, 0), v1(2, 0, 0), v2(0, 2, 0);
  struct Case {
    const char* name;
    Vec3 p;
    Vec3 nearest;
    float dist2;
  };
  const Case cases[] = {
      {"interior", Vec3(0.5f, 0.5f, 3), Vec3(0.5f, 0.5f, 0), 9.0f},
      {"beyond corner v0", Vec3(-1, -1, 0), v0, 2.0f},
      {"beyond corner v1", Vec3(3, -1, 0), v1, 2.0f},
      {"beyond corner v2", Vec3(-1, 4, 1), v2, 1.0f + 4.0f + 1.0f},
      {"beyond edge v0v1", Vec3(1, -2, 0), Vec3(1, 0, 0), 4.0f},
      {"beyond edge v0v2", Vec3(-3, 1, 0), Vec3(0, 1, 0), 9.0f},
      {"beyond edge v1v2", Vec3(2, 2, 0), Vec3(1, 1, 0), 2.0f},
  };
  for (const auto& c : cases) {
    // The start value is far from each expected nearest point, so a case where the output is not
    // written fails.
    Vec3 out(-7, -7, -7);
    const float d = tessmend::distPointTriangleSquared(c.p, v0, v1, v2, out);
    EXPECT_NEAR(d, c.dist2, 1e-5f) << c.name;
    EXPECT_NEAR((out - c.nearest).norm(), 0.0f, 1e-6f) << c.name;
  }
}

TEST(TriangleGeometry, DegenerateTriangleGivesMinusOneAndOneMessage) {
  const Vec3 v(1, 1, 1);
  Vec3 out(5, 6, 7);
  testing::internal::CaptureStderr();
  const float d = tessmend::distPointTriangleSquared(Vec3(0, 0, 0), v, v, v, out);
  const std::string err = testing::internal::GetCapturedStderr();
  // A squared distance cannot be negative, so -1 is distinguishable from every real result.
  EXPECT_EQ(d, -1.0f);
  EXPECT_EQ(out, Vec3(5, 6, 7));
  EXPECT_EQ(err, "distPointTriangleSquared: Degenerated triangle !\n");
}

TEST(TriangleGeometry, BarycentricCoordinates) {
  const Vec3 triangles[][3] = {
      {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)},
      {Vec3(0.3f, 1.7f, -2.1f), Vec3(4.1f, 0.2f, 1.3f), Vec3(-1.9f, 2.2f, 0.7f)},
      {Vec3(0, 0.1f, 0), Vec3(0, 1.3f, 0.2f), Vec3(0.2f, 0.4f, 1.5f)},  // dominant axis x
  };
  for (const auto& t : triangles) {
    const Vec3 expected[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    for (int i = 0; i < 3; ++i) {
      Vec3 out;
      ASSERT_TRUE(tessmend::Barycentric(t[i], t[0], t[1], t[2], out));
      // At a corner the weights must be exact, without tolerance. The centroid below gets one
      // because dividing by 3 rounds.
      EXPECT_EQ(out, expected[i]);
    }
    Vec3 out;
    ASSERT_TRUE(tessmend::Barycentric((t[0] + t[1] + t[2]) / 3.0f, t[0], t[1], t[2], out));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], 1.0f / 3.0f, 1e-5f);
  }
  Vec3 untouched(9, 9, 9);
  EXPECT_FALSE(tessmend::Barycentric(Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2), untouched));
  EXPECT_EQ(untouched, Vec3(9, 9, 9));
}

}  // namespace
