/*
 * Checks plane fitting, angles and the signed distance to a plane on inputs with known answers,
 * including degenerate ones, for which the functions answer 0 instead of failing.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include "korvel/CCommonMethod.h"

TEST(CommonMethodTest, FitPlaneNormalOfTiltedNoisyPlane) {
  // Points on the plane z = 0.5 x + 2, with a little alternating noise.
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      const double x = i - 4.5, y = j - 4.5;
      points->InsertNextPoint(x, y, 0.5 * x + 2 + ((i + j) % 2 ? 0.001 : -0.001));
    }
  const CVector3d n = CCommonMethod::cvFitPlane(points);
  const CVector3d expected = CVector3d(-0.5, 0, 1).UnitVector();
  // A fitted plane has no preferred side, so the sign of the normal is left open. The bound of
  // 1e-6 on the cosine still allows a tilt of about 0.08 degrees.
  EXPECT_NEAR(std::abs(n.DotVector(expected)), 1.0, 1e-6);
  EXPECT_NEAR(n.Length(), 1.0, 1e-12);
}

TEST(CommonMethodTest, FitPlaneOfTooFewPointsIsZero) {
  EXPECT_EQ(CCommonMethod::cvFitPlane(std::vector<CVector3d>{{0, 0, 0}, {1, 0, 0}}).Length(), 0.0);
  EXPECT_EQ(CCommonMethod::cvFitPlane(static_cast<vtkPoints*>(nullptr)).Length(), 0.0);
}

TEST(CommonMethodTest, AngleInDegrees) {
  struct Case {
    CVector3d a, b;
    double degrees;
  };
  const Case cases[] = {
      {{1, 0, 0}, {1, 0, 0}, 0},
      {{1, 0, 0}, {0, 2, 0}, 90},
      {{1, 0, 0}, {-3, 0, 0}, 180},
      {{1, 1, 0}, {1, 0, 0}, 45},
      {{0, 0, 0}, {1, 0, 0}, 0},
      // Nearly parallel: the cosine rounds above 1 and is clamped.
      {{1, 1e-9, 0}, {1, 1e-9, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(CCommonMethod::AngleOfTwoVector(c.a, c.b), c.degrees, 1e-6);
}

TEST(CommonMethodTest, SignedDistanceIsPositiveOnTheNormalSide) {
  // The arguments are point, plane point, normal: 5 - 2 = 3. The normal's length of 4 must not
  // scale the result, which would give 12.
  EXPECT_DOUBLE_EQ(CCommonMethod::DistanceOfPointToPlane({0, 0, 5}, {0, 0, 2}, {0, 0, 4}), 3.0);
  EXPECT_DOUBLE_EQ(CCommonMethod::DistanceOfPointToPlane({0, 0, -1}, {0, 0, 2}, {0, 0, 4}), -3.0);
  EXPECT_DOUBLE_EQ(CCommonMethod::DistanceOfPointToPlane({7, 7, 0}, {0, 0, 0}, {0, 0, 0}), 0.0);
}
