/*
 * Runs the AlignTeeth solver on generated jaws and checks the poses it returns, first against the
 * known ideal and then against the rules of the arrangement: reference points on the arch curve,
 * target gaps between neighbours, the central contact on the mid plane. Solve feeds one arch to a
 * new solver and gathers the poses by FDI number; the helpers then place points and crowns with
 * those poses and measure them. A pose maps a tooth's untreated place to its arranged one, so the
 * identity means that the tooth did not move.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <Eigen/Geometry>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkTransform.h>

#include "korvel/AlignTeeth.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/ToothCollision.h"
#include "tests/support/IdealArchCase.h"

namespace {

using molvra::test::BuildIdealArch;
using molvra::test::IdealArch;
using molvra::test::IdealArchOptions;

// Copied element by element because the storage differs: Eigen keeps a matrix by columns unless
// told otherwise, VTK by rows, so a raw copy of the 16 values would transpose the pose.
Eigen::Matrix4d ToEigen(vtkMatrix4x4* m) {
  Eigen::Matrix4d out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out(r, c) = m->GetElement(r, c);
  return out;
}

vtkSmartPointer<vtkTransform> ToVtk(const Eigen::Matrix4d& m) {
  vtkNew<vtkMatrix4x4> matrix;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix->SetElement(r, c, m(r, c));
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->SetMatrix(matrix);
  return t;
}

Eigen::Vector3d Apply(const Eigen::Matrix4d& m, const CVector3d& p) {
  return m.block<3, 3>(0, 0) * p.AsEigen() + m.block<3, 1>(0, 3);
}

// The clamp matters for nearly parallel vectors: rounding can take their dot product just past 1,
// where acos gives NaN.
double AngleDegrees(const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
  return std::acos(std::clamp(a.normalized().dot(b.normalized()), -1.0, 1.0)) * 180 / M_PI;
}

// Runs the solver on the arch: every tooth handed over with the identity
// as its present transform (own coordinates are the untreated place).
struct Arranged {
  // By FDI number. A tooth for which the solver returns no transform has no entry, and at() on it
  // throws.
  std::map<int, Eigen::Matrix4d> poses;
  bool ok = false;
};
// iprOverride replaces the IPR value of the teeth it names, the others keep their own; midShift
// moves the mid plane along x. Everything is set before CalculateArrange, and the transforms are
// read whatever it returned, so a refused run can be checked too.
Arranged Solve(const IdealArch& arch, const std::map<int, double>& iprOverride = {}, double midShift = 0) {
  AlignTeeth solver(arch.jaw);
  vtkNew<vtkPlane> mid;
  mid->SetOrigin(arch.midOrigin[0] + midShift, 0, 0);
  mid->SetNormal(1, 0, 0);
  solver.SetMidPlane(mid);
  vtkNew<vtkTransform> identity;
  for (const auto& entry : arch.teeth) {
    const auto& tooth = entry.second;
    solver.SetToothWidth(tooth.fdi, tooth.width);
    solver.SetToothPolyData(tooth.fdi, tooth.crown, identity, tooth.fixed);
    solver.SetKeyPoints(tooth.fdi, tooth.solverPoints);
    auto over = iprOverride.find(tooth.fdi);
    solver.SetToothIprVaue(tooth.fdi, over != iprOverride.end() ? over->second : tooth.ipr);
    solver.SetToothCoordinate(tooth.fdi, tooth.origin, tooth.axis1, tooth.axis2, tooth.axis3);
  }
  solver.SetDentalArchCurve(arch.curve);
  Arranged run;
  run.ok = solver.CalculateArrange();
  for (const auto& entry : arch.teeth) {
    vtkSmartPointer<vtkTransform> t = solver.GetToothNewTransform(entry.first);
    if (t) run.poses[entry.first] = ToEigen(t->GetMatrix());
  }
  return run;
}

// Negative when the placed crowns overlap, so comparing it with the target gap catches a collision
// as well as a space left open. Both teeth need a pose.
double PairDistance(const IdealArch& arch, const Arranged& run, int a, int b) {
  return CPolydataMethods::distance_mesh_2_mesh(arch.teeth.at(a).crown, ToVtk(run.poses.at(a)), arch.teeth.at(b).crown,
                                                ToVtk(run.poses.at(b)))
      .m_Distance;
}

// Treats the curve's points, in index order, as an open polyline. With fewer than two points the
// result stays at 1e9, which fails any tolerance used here.
double DistanceToCurve(const IdealArch& arch, const Eigen::Vector3d& p) {
  double best = 1e9;
  vtkPolyData* curve = arch.curve;
  for (vtkIdType k = 0; k + 1 < curve->GetNumberOfPoints(); ++k) {
    const Eigen::Vector3d a(curve->GetPoint(k)), b(curve->GetPoint(k + 1));
    // Where p falls along the segment, held to its ends: from x = 0 to x = 2, a point at x = 3
    // gives 6 / 4 = 1.5, clamped to 1, the end at x = 2.
    const double f = std::clamp((p - a).dot(b - a) / (b - a).squaredNorm(), 0.0, 1.0);
    best = std::min(best, (a + (b - a) * f - p).norm());
  }
  return best;
}

// The neighbour pairs of a jaw in walking order, each with the FDI number
// whose IPR value is the pair's target.
struct Pair {
  int mesial, distal, first;
};
// Each side is gathered from the midline outwards without its missing teeth, so the two teeth
// beside a space form a pair. The target belongs to the tooth met first on a walk through one
// quadrant to the midline and out through the other: 12-11 takes 12's value, 11-21 takes 11's,
// 21-22 takes 21's. Both sides need at least one tooth, as the midline pair reads the first of
// each.
std::vector<Pair> Pairs(const IdealArch& arch) {
  std::vector<Pair> pairs;
  const int q1 = arch.jaw == 0 ? 1 : 3, q2 = q1 + 1;
  std::vector<int> sides[2];
  for (int pos = 1; pos <= 8; ++pos) {
    if (arch.teeth.count(q1 * 10 + pos)) sides[0].push_back(q1 * 10 + pos);
    if (arch.teeth.count(q2 * 10 + pos)) sides[1].push_back(q2 * 10 + pos);
  }
  pairs.push_back({sides[0][0], sides[1][0], sides[0][0]});
  for (int s = 0; s < 2; ++s)
    for (std::size_t k = 1; k < sides[s].size(); ++k)
      pairs.push_back({sides[s][k - 1], sides[s][k], s == 0 ? sides[s][k] : sides[s][k - 1]});
  return pairs;
}

TEST(ArrangementSolver, PerturbedJawComesBackToTheIdealPose) {
  for (int jaw : {0, 1}) {
    IdealArchOptions options;
    options.jaw = jaw;
    options.perturbed = true;
    const IdealArch arch = BuildIdealArch(options);
    ASSERT_EQ(arch.teeth.size(), 14u);
    const Arranged run = Solve(arch);
    ASSERT_TRUE(run.ok);
    for (const auto& entry : arch.teeth) {
      SCOPED_TRACE(entry.first);
      const auto& tooth = entry.second;
      ASSERT_TRUE(run.poses.count(entry.first));
      const Eigen::Matrix4d& got = run.poses.at(entry.first);
      // Points across the crown: centre and its extremes.
      for (const CVector3d& p : {tooth.origin, tooth.solverPoints.at("mesio"), tooth.solverPoints.at("distant"),
                                 tooth.origin + tooth.axis3 * 4.0})
        EXPECT_LT((Apply(got, p) - Apply(tooth.ideal, p)).norm(), 0.15);
      // The rotation left between result and ideal; the transpose serves as the inverse. The point
      // check alone would be looser: 1.5 degrees moves the point 4 along axis3 by only about 0.1,
      // inside the 0.15 allowed.
      const Eigen::Matrix3d turn = got.block<3, 3>(0, 0) * tooth.ideal.block<3, 3>(0, 0).transpose();
      EXPECT_LT(Eigen::AngleAxisd(turn).angle() * 180 / M_PI, 1.5);
    }
  }
}

// Measures the rules directly and does not consult the ideal poses.
TEST(ArrangementSolver, ResultKeepsTheArrangementRule) {
  IdealArchOptions options;
  options.perturbed = true;
  options.seed = 21;
  const IdealArch arch = BuildIdealArch(options);
  const Arranged run = Solve(arch);
  for (const auto& entry : arch.teeth) {
    SCOPED_TRACE(entry.first);
    const auto& tooth = entry.second;
    const Eigen::Matrix4d& pose = run.poses.at(entry.first);
    const Eigen::Vector3d ref = Apply(pose, tooth.solverPoints.at("arch_reference"));
    EXPECT_LT(DistanceToCurve(arch, ref), 0.1);
    const Eigen::Vector3d md =
        pose.block<3, 3>(0, 0) * (tooth.solverPoints.at("distant") - tooth.solverPoints.at("mesio")).AsEigen();
    // The curve's tangent at the reference, from the nearby samples.
    Eigen::Vector3d tangent = Eigen::Vector3d::Zero();
    double best = 1e9;
    // The end samples are left out because the tangent is taken from the neighbours on both sides.
    for (vtkIdType k = 1; k + 1 < arch.curve->GetNumberOfPoints(); ++k) {
      const double d = (Eigen::Vector3d(arch.curve->GetPoint(k)) - ref).norm();
      if (d < best) {
        best = d;
        tangent = Eigen::Vector3d(arch.curve->GetPoint(k + 1)) - Eigen::Vector3d(arch.curve->GetPoint(k - 1));
      }
    }
    // Either sense of the tangent counts, since mesio to distant runs along the curve on one side
    // of the jaw and against it on the other.
    EXPECT_LT(std::min(AngleDegrees(md, tangent), AngleDegrees(md, -tangent)), 1.5);
    EXPECT_LT(AngleDegrees(pose.block<3, 3>(0, 0) * tooth.axis3.AsEigen(), Eigen::Vector3d(0, -1, 0)), 1.5);
  }
  for (const Pair& pair : Pairs(arch)) {
    SCOPED_TRACE(std::to_string(pair.mesial) + "-" + std::to_string(pair.distal));
    EXPECT_NEAR(PairDistance(arch, run, pair.mesial, pair.distal), arch.teeth.at(pair.first).ipr, 0.05);
  }
  const ToothCollision central = CPolydataMethods::distance_mesh_2_mesh(
      arch.teeth.at(11).crown, ToVtk(run.poses.at(11)), arch.teeth.at(21).crown, ToVtk(run.poses.at(21)));
  // Each contact point is in its own mesh's coordinates, so each needs its own tooth's pose before
  // the two can be averaged.
  const Eigen::Vector3d contact =
      (Apply(run.poses.at(11), central.m_PointOnFirst) + Apply(run.poses.at(21), central.m_PointOnSecond)) / 2;
  EXPECT_LT(std::abs(contact.x()), 0.1);
}

TEST(ArrangementSolver, Rows) {
  // A locked 13 keeps its present matrix bit for bit.
  {
    IdealArchOptions options;
    options.perturbed = true;
    options.fixed = {13};
    const IdealArch arch = BuildIdealArch(options);
    const Arranged run = Solve(arch);
    // Compared exactly, without a tolerance: the identity is the transform Solve handed in. The
    // gap to 14 must still be met, so 14 has to settle against a tooth that does not give way.
    EXPECT_TRUE(run.poses.at(13) == Eigen::Matrix4d::Identity());
    EXPECT_NEAR(PairDistance(arch, run, 13, 14), arch.teeth.at(14).ipr, 0.05);
  }
  // A locked central: its partner across the midline closes up to it.
  {
    IdealArchOptions options;
    options.perturbed = true;
    options.fixed = {11};
    const IdealArch arch = BuildIdealArch(options);
    const Arranged run = Solve(arch);
    EXPECT_TRUE(run.poses.at(11) == Eigen::Matrix4d::Identity());
    EXPECT_NEAR(PairDistance(arch, run, 11, 21), arch.teeth.at(11).ipr, 0.05);
    EXPECT_NEAR(PairDistance(arch, run, 11, 12), arch.teeth.at(12).ipr, 0.05);
  }
  // 24 missing, its space handed in as 23's IPR value: 14's width.
  {
    IdealArchOptions options;
    options.perturbed = true;
    options.missing = {24};
    const IdealArch arch = BuildIdealArch(options);
    const double space = arch.teeth.at(14).width;
    // With 24 gone, 23 and 25 are neighbours and 23 comes first in the walk, so its value sets the
    // whole gap between them.
    const Arranged run = Solve(arch, {{23, space}});
    EXPECT_NEAR(PairDistance(arch, run, 23, 25), space, 0.05);
  }
  // A mirror-symmetric jaw (all contacts 0) gives a mirror-symmetric result.
  {
    const IdealArch arch = BuildIdealArch(IdealArchOptions());
    // The arch's own IPR values could differ from side to side and spoil the symmetry, so each is
    // overridden with 0.
    std::map<int, double> closed;
    for (const auto& entry : arch.teeth) closed[entry.first] = 0.0;
    const Arranged run = Solve(arch, closed);
    for (int pos = 1; pos <= 7; ++pos) {
      SCOPED_TRACE(pos);
      const auto& right = arch.teeth.at(10 + pos);
      const auto& left = arch.teeth.at(20 + pos);
      Eigen::Vector3d r = Apply(run.poses.at(10 + pos), right.origin);
      const Eigen::Vector3d l = Apply(run.poses.at(20 + pos), left.origin);
      r.x() = -r.x();
      EXPECT_LT((r - l).norm(), 0.01);
    }
  }
  // The mid plane moved by +1.5 mm in x takes the central contact with it.
  {
    const IdealArch arch = BuildIdealArch(IdealArchOptions());
    const Arranged run = Solve(arch, {}, 1.5);
    const ToothCollision central = CPolydataMethods::distance_mesh_2_mesh(
        arch.teeth.at(11).crown, ToVtk(run.poses.at(11)), arch.teeth.at(21).crown, ToVtk(run.poses.at(21)));
    const Eigen::Vector3d contact =
        (Apply(run.poses.at(11), central.m_PointOnFirst) + Apply(run.poses.at(21), central.m_PointOnSecond)) / 2;
    // The crowns must follow the plane, not the arch's own middle; the contact is expected at 1.5
    // instead of 0.
    EXPECT_NEAR(contact.x(), 1.5, 0.1);
  }
}

TEST(ArrangementSolver, WithoutCurveEveryToothStays) {
  IdealArch arch = BuildIdealArch(IdealArchOptions());
  // A curve without points makes the solver refuse; any pose it still returns must be the one
  // handed in. A solver given no teeth has no transform to return.
  arch.curve = vtkSmartPointer<vtkPolyData>::New();
  const Arranged run = Solve(arch);
  EXPECT_FALSE(run.ok);
  for (const auto& entry : run.poses) EXPECT_TRUE(entry.second == Eigen::Matrix4d::Identity());
  AlignTeeth solver(0);
  EXPECT_EQ(solver.GetToothNewTransform(11), nullptr);
}

}  // namespace
