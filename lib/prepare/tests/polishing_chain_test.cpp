#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "PolishingMeshFixture.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticShapes.h"

namespace {

using molvra::test::OlderPolishingStep;
using molvra::test::RunOlderPolishingStep;

// A point on the jaw band at arch parameter u and across parameter v: the
// mesh point nearest the band's parametrisation.
CVector3d JawPoint(vtkPolyData* jaw, double u, double v) {
  const double angle = 3.14159265358979323846 * (0.05 + 0.9 * u);
  const double radius = 20.0 + 10.0 * v;
  const double probe[3] = {radius * std::cos(angle), radius * std::sin(angle), 3.0};
  double best[3] = {0, 0, 0}, bestDistance = 1e300;
  for (vtkIdType i = 0; i < jaw->GetNumberOfPoints(); ++i) {
    double p[3];
    jaw->GetPoint(i, p);
    const double d = std::hypot(p[0] - probe[0], p[1] - probe[1]);
    if (d < bestDistance) bestDistance = d, best[0] = p[0], best[1] = p[1], best[2] = p[2];
  }
  return CVector3d(best);
}

TEST(OlderPolishingChainTest, StrokesOnTheJawKeepItAManifoldWithoutSelfIntersections) {
  struct Stroke {
    const char* name;
    PolishingType type;
    double radius;
    double strength;
    double u, v;  // where the stroke starts; each step moves along the arch
  };
  const Stroke strokes[] = {
      {"rise with the largest brush at full strength", PolishingRise, 2.2, 11.0 / 15.0, 0.30, 0.5},
      {"drop with the default brush", PolishingDrop, 1.2, 0.5, 0.55, 0.4},
      {"smooth near the band's border", PolishingSmooth, 2.2, 0.5, 0.75, 0.08},
  };
  // Coarse enough (about 0.07 mm² a triangle) for the subdivision to 0.03
  // to work on every step.
  auto jaw = molvra::test::MakeScanSurface(10000);
  for (const auto& s : strokes) {
    SCOPED_TRACE(s.name);
    for (int k = 0; k < 4; ++k) {
      OlderPolishingStep step;
      step.point = JawPoint(jaw, s.u + 0.01 * k, s.v);
      step.radius = s.radius;
      step.type = s.type;
      step.strength = s.strength;
      const vtkIdType before = jaw->GetNumberOfCells();
      testing::internal::CaptureStdout();
      const vtkIdType area = RunOlderPolishingStep(jaw, step);
      const std::string out = testing::internal::GetCapturedStdout();
      SCOPED_TRACE("step " + std::to_string(k));
      EXPECT_GT(area, 0);
      if (k == 0) EXPECT_GT(jaw->GetNumberOfCells(), before) << "the first step subdivides nothing\n" << out;
      ASSERT_TRUE(molvra::test::IsOrientedManifold(jaw));
      ASSERT_FALSE(molvra::test::HasSelfIntersections(jaw));
      ASSERT_EQ(molvra::test::CountRegions(jaw), 1);
    }
    // Near the stroke the surface left its generating height field: by
    // the dome for a rise or drop, hardly at all for the smoothing.
    const CVector3d centre = JawPoint(jaw, s.u + 0.015, s.v);
    double change = 0.0;
    for (vtkIdType i = 0; i < jaw->GetNumberOfPoints(); ++i) {
      const double* p = jaw->GetPoint(i);
      if (std::hypot(p[0] - centre[0], p[1] - centre[1]) > 4.0) continue;
      change = std::max(change, std::abs(molvra::test::HeightAboveScanSurface(p)));
    }
    if (s.type == PolishingSmooth)
      EXPECT_LT(change, 0.1);
    else
      EXPECT_GT(change, 0.1);
  }
}

TEST(OlderPolishingChainTest, StepsOnACubesCornerKeepItAClosedManifold) {
  // A brush over a corner reaches three faces and their ridges.
  for (const PolishingType type : {PolishingRise, PolishingDrop, PolishingSmooth}) {
    SCOPED_TRACE(static_cast<int>(type));
    auto cube = molvra::test::MakeGridCube(4.0, 6);
    OlderPolishingStep step;
    step.point = CVector3d(4.0, 4.0, 2.1);
    step.radius = 2.2;
    step.type = type;
    step.strength = 0.7;
    testing::internal::CaptureStdout();
    RunOlderPolishingStep(cube, step);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(molvra::test::IsOrientedManifold(cube));
    EXPECT_FALSE(molvra::test::HasSelfIntersections(cube));
    EXPECT_EQ(molvra::test::CountRegions(cube), 1);
  }
}

}  // namespace
