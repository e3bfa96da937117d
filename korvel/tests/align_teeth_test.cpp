#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "korvel/AlignTeeth.h"

namespace {

// A generated arch in the plane through `origin` with normal (0, 0, 1):
// x lateral, y forward. `curve` maps a parameter in [-1, 1] to (x, y).
struct ArchShape {
  const char* name;
  std::function<Eigen::Vector2d(double)> curve;
};

ArchShape Parabola(double width, double depth) {
  return {"parabola", [=](double u) {
            const double x = u * width / 2;
            return Eigen::Vector2d(x, depth * (1 - 4 * x * x / (width * width)));
          }};
}

// An arc of the ellipse with semi-axes a (lateral) and b (forward), from
// 200 to 340 degrees, front at +y.
ArchShape EllipseArc(double width, double depth) {
  return {"ellipse", [=](double u) {
            const double angle = (90 + 70 * u) * M_PI / 180;
            const double a = width / 2 / std::sin(70 * M_PI / 180);
            return Eigen::Vector2d(-a * std::cos(angle), depth * std::sin(angle));
          }};
}

// Distance from p (in the plane) to the densely sampled true curve.
double DistanceToCurve(const ArchShape& shape, const Eigen::Vector2d& p) {
  double best = 1e9;
  for (int s = 0; s <= 20000; ++s) best = std::min(best, (shape.curve(-1 + s / 10000.0) - p).norm());
  return best;
}

// Tooth ids first .. first + count - 1 along the curve, with the plane
// tilted and moved so that no axis is special.
struct Generated {
  std::map<int, CVector3d> points;
  Eigen::Matrix3d frame;  // columns: lateral, forward, normal
  Eigen::Vector3d origin;
};

Generated Generate(const ArchShape& shape, int count, double noise, unsigned seed) {
  Generated g;
  g.frame = Eigen::AngleAxisd(0.4, Eigen::Vector3d(1, 2, 0.5).normalized()).toRotationMatrix();
  g.origin = Eigen::Vector3d(3, -7, 12);
  // Noise: every point moved by up to `noise` in the plane, in any direction.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < count; ++i) {
    const double u = -1 + 2.0 * i / (count - 1);
    Eigen::Vector2d p = shape.curve(u);
    const double angle = 2 * M_PI * unit(random), radius = noise * std::sqrt(unit(random));
    p += radius * Eigen::Vector2d(std::cos(angle), std::sin(angle));
    const double height = noise * (2 * unit(random) - 1);  // along the normal: projected away
    g.points[17 + i] = CVector3d(Eigen::Vector3d(g.origin + g.frame * Eigen::Vector3d(p.x(), p.y(), height)));
  }
  return g;
}

Eigen::Vector3d Local(const Generated& g, const CVector3d& p) { return g.frame.transpose() * (p.AsEigen() - g.origin); }

}  // namespace

TEST(AlignTeethTest, SevenEvenlySpacedPointsOnTheTrueArch) {
  struct Row {
    ArchShape shape;
    int count;
    double noise, tolerance;
  };
  std::vector<Row> rows;
  for (double width : {40.0, 50.0, 60.0})
    for (int count : {12, 14}) {
      rows.push_back({Parabola(width, 0.6 * width), count, 0.0, 0.1});
      rows.push_back({EllipseArc(width, 0.5 * width), count, 0.0, 0.1});
      rows.push_back({Parabola(width, 0.6 * width), count, 0.3, 0.3});
      rows.push_back({EllipseArc(width, 0.5 * width), count, 0.3, 0.3});
    }
  unsigned seed = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.shape.name << " width " << row.shape.curve(1).x() * 2 << " count "
                                    << row.count << " noise " << row.noise);
    const Generated g = Generate(row.shape, row.count, row.noise, seed++);
    CVector3d origin(99, 99, 99);
    const std::vector<CVector3d> control =
        AlignTeeth(1).CalcPersonalDentalArchControlPoints(g.points, CVector3d(Eigen::Vector3d(g.frame.col(2))), origin);
    ASSERT_EQ(control.size(), 7u);
    // In tooth order: point 0 at the lowest id's end.
    EXPECT_LT((control.front() - g.points.begin()->second).Length(),
              (control.back() - g.points.begin()->second).Length());
    std::vector<double> spans;
    for (std::size_t i = 0; i < control.size(); ++i) {
      const Eigen::Vector3d local = Local(g, control[i]);
      EXPECT_LT(DistanceToCurve(row.shape, local.head<2>()), row.tolerance) << "point " << i;
      if (i > 0) spans.push_back((control[i] - control[i - 1]).Length());
    }
    const auto [shortest, longest] = std::minmax_element(spans.begin(), spans.end());
    EXPECT_LT((*longest - *shortest) / *longest, 0.05);
    // Every output point and the origin on the plane through the points.
    for (const CVector3d& p : control) EXPECT_NEAR(Local(g, p).z() - Local(g, origin).z(), 0, 1e-9);
    double meanHeight = 0;
    for (const auto& entry : g.points) meanHeight += Local(g, entry.second).z() / g.points.size();
    EXPECT_NEAR(Local(g, origin).z(), meanHeight, 1e-9);
  }
}

TEST(AlignTeethTest, MirrorInputGivesMirrorOutput) {
  // Symmetric about the plane x = 0, which contains the normal (0, 0, 1).
  std::map<int, CVector3d> points;
  const int count = 14;
  for (int i = 0; i < count; ++i) {
    const double x = -27 + 54.0 * i / (count - 1) + (i % 3 == 1 ? 0.7 : 0.0) * (i < count / 2 ? 1 : -1);
    points[2 + i] = CVector3d(x, 30 - 0.04 * x * x + (std::abs(x) > 10 ? 0.3 : 0), 5);
  }
  // Mirror partners: point i and point count - 1 - i.
  for (int i = 0; i < count / 2; ++i) {
    CVector3d& b = points[2 + count - 1 - i];
    const CVector3d& a = points[2 + i];
    b = CVector3d(-a[0], a[1], a[2]);
  }
  CVector3d origin;
  const std::vector<CVector3d> control =
      AlignTeeth(0).CalcPersonalDentalArchControlPoints(points, CVector3d(0, 0, 1), origin);
  ASSERT_EQ(control.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    const CVector3d& p = control[i];
    const CVector3d& q = control[6 - i];
    EXPECT_NEAR((p - CVector3d(-q[0], q[1], q[2])).Length(), 0, 1e-6) << i;
  }
  EXPECT_NEAR(origin[2], 5, 1e-12);
  EXPECT_NEAR(origin[0], 0, 1e-9);
}

TEST(AlignTeethTest, RepeatableAndRefusesTooFewPoints) {
  std::map<int, CVector3d> points;
  for (int i = 0; i < 12; ++i) points[17 + i] = CVector3d(i * 4.0, 0, 20 - 0.1 * (i - 5.5) * (i - 5.5));
  CVector3d o1, o2;
  const std::vector<CVector3d> a = AlignTeeth(1).CalcPersonalDentalArchControlPoints(points, CVector3d(0, 1, 0), o1);
  const std::vector<CVector3d> b = AlignTeeth(1).CalcPersonalDentalArchControlPoints(points, CVector3d(0, 1, 0), o2);
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(o1, o2);

  struct Row {
    const char* name;
    std::map<int, CVector3d> points;
    CVector3d normal;
  };
  const Row rows[] = {
      {"none", {}, CVector3d(0, 1, 0)},
      {"two", {{1, CVector3d(0, 0, 0)}, {2, CVector3d(5, 0, 1)}}, CVector3d(0, 1, 0)},
      {"zero normal", points, CVector3d()},
      {"all in one place",
       {{1, CVector3d(1, 1, 1)}, {2, CVector3d(1, 1, 1)}, {3, CVector3d(1, 1, 1)}},
       CVector3d(0, 1, 0)},
  };
  for (const Row& row : rows) {
    CVector3d origin(7, 8, 9);
    EXPECT_TRUE(AlignTeeth(0).CalcPersonalDentalArchControlPoints(row.points, row.normal, origin).empty()) << row.name;
    EXPECT_EQ(origin, CVector3d(7, 8, 9)) << row.name;
  }
  // Three points are enough.
  CVector3d origin;
  EXPECT_EQ(AlignTeeth(0)
                .CalcPersonalDentalArchControlPoints(
                    {{1, CVector3d(-20, 0, 0)}, {2, CVector3d(0, 0, 25)}, {3, CVector3d(20, 0, 0)}}, CVector3d(0, 1, 0),
                    origin)
                .size(),
            7u);
}
