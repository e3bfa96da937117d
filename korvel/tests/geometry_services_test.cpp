/*
 * Checks geometry and file helpers against results worked out by hand or by a second route:
 * vectors, poses and local frames, line and plane intersection, splines, line sorting, actors,
 * folder deletion and point files. Numeric results are compared within a tolerance, or exactly
 * where a value must come through unchanged. The file tests each work in a temporary folder of
 * their own that is removed when the test ends. Several cases feed degenerate input and check that
 * the caller's output keeps its old value.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"
#include "korvel/CVector3d.h"
#include "tests/support/VectorExpect.h"

namespace fs = std::filesystem;

namespace {

using molvra::test::Apply;
using molvra::test::ExpectNear;

constexpr double kPi = 3.14159265358979323846;

// Doubles, because some tests compare to 1e-6 or exactly: 0.1 kept as a float would come back as
// 0.100000001.
vtkSmartPointer<vtkPoints> Points(const std::vector<CVector3d>& list) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  for (const auto& p : list) points->InsertNextPoint(p.Data());
  return points;
}

// Looks at the points of the line, not at the segments between them, so a curve passes only if a
// sample falls on p itself. A line without points yields 1e300 and fails the bound.
double DistanceToNearestPoint(vtkPolyData* line, const CVector3d& p) {
  double best = 1e300;
  for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i)
    best = std::min(best, CCommonMethod::DistanceOfTwoPoints(CVector3d(line->GetPoint(i)), p));
  return best;
}

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // The process id keeps test programs running side by side apart, the counter keeps the folders
    // of one process apart.
    m_path = fs::temp_directory_path() / ("korvel-geo-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++));
    fs::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ec;
    // Gives the owner full rights on the folder again, without which its entries could not be
    // removed. Errors go into ec, since a destructor must not throw, and a folder that cannot be
    // removed is left.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
  }
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
  static inline int s_count = 0;
};

}  // namespace

TEST(CVector3dTest, AccessorsDivisionAndUnitReturningItself) {
  CVector3d v(3, -4, 12);
  EXPECT_EQ(v.GetX(), 3.0);
  EXPECT_EQ(v.GetY(), -4.0);
  EXPECT_EQ(v.GetZ(), 12.0);
  v /= 2.0;
  ExpectNear(v, CVector3d(1.5, -2, 6));
  EXPECT_DOUBLE_EQ(v.Dot(CVector3d(2, 0, 1)), 9.0);
  EXPECT_DOUBLE_EQ(CVector3d::Dot(v, CVector3d(0, 1, 0)), -2.0);
  const CVector3d u = v.Unit();  // normalises and hands itself back
  ExpectNear(u, CVector3d(3, -4, 12) * (1.0 / 13.0), 1e-15);
  ExpectNear(v, u, 0.0);
  CVector3d w(1, 0, 0);
  w += CVector3d(0, 2, 0);
  ExpectNear(w * 2.0, CVector3d(2, 4, 0));
  ExpectNear(CVector3d(1, 0, 0).CrossVector(CVector3d(0, 1, 0)), CVector3d(0, 0, 1));
}

TEST(TransformAssistantTest, PoseThenTranslateMovesInWorldTerms) {
  const CVector3d o1(2, -1, 0.5), x1(1, 1, 0), y1(0, 0, 3);
  const CVector3d o2(-3, 4, 7), x2(0, 0, -2), y2(1, 0.3, 0);
  auto pose = CTransformAssistant::CreatePoseTransfrom(o1, x1, y1, o2, x2, y2);
  const CVector3d x2u = x2.UnitVector();
  // The target's y axis is y2 less its part along x2, at unit length. Here y2 is already
  // perpendicular to x2, so only its length changes, from about 1.044 to 1.
  const CVector3d y2u = (y2 - x2u * y2.DotVector(x2u)).UnitVector();
  ExpectNear(Apply(pose, o1), o2);
  ExpectNear(Apply(pose, o1 + x1.UnitVector()), o2 + x2u);
  ExpectNear(Apply(pose, o1 + y1.UnitVector()), o2 + y2u);
  const CVector3d before = Apply(pose, CVector3d(5, 6, -7));
  const CVector3d t(0.25, -9, 4);
  // By default a vtkTransform applies a new step before the old ones, and this shift would then be
  // turned by the pose. The sum before + t comes out when the new step acts after the pose.
  pose->Translate(t[0], t[1], t[2]);
  pose->Update();
  ExpectNear(Apply(pose, CVector3d(5, 6, -7)), before + t);
  ExpectNear(Apply(pose, o1), o2 + t);
}

TEST(TransformAssistantTest, WorldToLocalCoordinatesFollowTheTwoAxes) {
  const CVector3d O(1, 2, 3), A(0, 3, 0), B(1, 1, 0);  // B not orthogonal to A
  auto local = CTransformAssistant::CreateWorldToLocalTrans(O, A, B);
  const CVector3d bPerp(1, 0, 0);   // B made orthogonal to A, unit
  const CVector3d third(0, 0, -1);  // unit(A) x bPerp
  const CVector3d p = O + CVector3d(0.5, -2, 4);
  // With p - O = (0.5, -2, 4) the local point is (-2, 0.5, -4): the parts along A, along bPerp and
  // along their cross product. The lengths of A and B do not count.
  const CVector3d q = Apply(local, p);
  EXPECT_NEAR(q[0], (p - O).DotVector(A.UnitVector()), 1e-9);
  EXPECT_NEAR(q[1], (p - O).DotVector(bPerp), 1e-9);
  EXPECT_NEAR(q[2], (p - O).DotVector(third), 1e-9);
  ExpectNear(Apply(local, O), CVector3d());
  // Invertible: the inverse carries the local point back.
  auto back = vtkSmartPointer<vtkTransform>::New();
  back->DeepCopy(local);
  back->Inverse();
  ExpectNear(Apply(back, q), p);
}

TEST(TransformAssistantTest, TransVectorFromToCarriesPointAndDirection) {
  struct Case {
    CVector3d p, d;
  };
  // The target direction counts without its length: for (0, 3, 4) the point (1, 0, 0) goes to (4,
  // -2, 9) + (0, 0.6, 0.8) = (4, -1.4, 9.8). In the third case both directions lie on one line, so
  // their cross product is zero and gives no axis to turn about.
  const Case cases[] = {
      {{4, -2, 9}, {0, 3, 4}},
      {{0, 0, 0}, {1, 0, 0}},   // already there
      {{1, 1, 1}, {-2, 0, 0}},  // opposite direction: half a turn
      {{-5, 0, 2}, {1e-3, -1, 0}},
  };
  for (const Case& c : cases) {
    auto t = vtkSmartPointer<vtkTransform>::New();
    t->Translate(100, 0, 0);  // replaced, not kept
    ASSERT_TRUE(CTransformAssistant::TransVectorFromTo(CVector3d(), CVector3d(1, 0, 0), c.p, c.d, t));
    ExpectNear(Apply(t, CVector3d()), c.p);
    ExpectNear(Apply(t, CVector3d(1, 0, 0)), c.p + c.d.UnitVector());
    // Determinant 1 rules out a mirror image or a stretch across the direction, which the two
    // points above would not reveal.
    EXPECT_NEAR(t->GetMatrix()->Determinant(), 1.0, 1e-12);
  }
  auto untouched = vtkSmartPointer<vtkTransform>::New();
  untouched->Translate(7, 0, 0);
  EXPECT_FALSE(CTransformAssistant::TransVectorFromTo(CVector3d(), CVector3d(), CVector3d(1, 2, 3), CVector3d(0, 0, 1),
                                                      untouched));
  EXPECT_EQ(untouched->GetMatrix()->GetElement(0, 3), 7.0);
}

TEST(CommonMethodTest, LineMeetsPlaneInTheCallersArgumentOrder) {
  struct Case {
    CVector3d normal, planePoint, dir, linePoint;
    bool crosses;
    CVector3d expected;
  };
  // In the second case the plane is z = 2 and the line runs from the origin along (1, 0, 1), so
  // they meet at (2, 0, 2); the normal's length of 5 does not matter. In the third, x + y = 1 with
  // y = 7 gives x = -6.
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 2}, {0, 0, 1}, {3, 4, -1}, true, {3, 4, 2}},
      {{0, 0, 5}, {9, 9, 2}, {1, 0, 1}, {0, 0, 0}, true, {2, 0, 2}},  // slanted line
      {{1, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {5, 7, 3}, true, {-6, 7, 3}},
      {{0, 0, 1}, {0, 0, 2}, {1, 1, 0}, {0, 0, 0}, false, {}},  // parallel
      {{0, 0, 1}, {0, 0, 2}, {0, 0, 0}, {0, 0, 0}, false, {}},  // no direction
      {{0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {0, 0, 0}, false, {}},  // no normal
  };
  for (const Case& c : cases) {
    // A marker that a call without a crossing has to leave in place.
    CVector3d out(-1, -1, -1);
    EXPECT_EQ(CCommonMethod::CalcIntersectionOfLineAdnPlane(c.normal, c.planePoint, c.dir, c.linePoint, out),
              c.crosses);
    ExpectNear(out, c.crosses ? c.expected : CVector3d(-1, -1, -1));
  }
}

TEST(CommonMethodTest, DistanceOfTwoPoints) {
  EXPECT_DOUBLE_EQ(CCommonMethod::DistanceOfTwoPoints(CVector3d(1, 2, 3), CVector3d(4, 6, 3)), 5.0);
  const double a[3] = {0, 0, 0}, b[3] = {0, -2, 0};
  EXPECT_DOUBLE_EQ(CCommonMethod::DistanceOfTwoPoints(a, b), 2.0);
}

// The curve has to hold every input point as a sample for each n, down to n = 5, where the samples
// are the inputs themselves. Two points are enough for an open curve, which then gets its 10
// samples, but a closed one comes back empty.
TEST(CommonMethodTest, SplinePassesThroughEveryInputPoint) {
  const std::vector<CVector3d> input = {{0, 0, 0}, {4, 1, 0}, {7, 5, 1}, {6, 9, -1}, {1, 8, 0}};
  auto points = Points(input);
  for (bool closed : {false, true}) {
    for (int n : {5, 23, 200}) {
      auto spline = CCommonMethod::CreateSpline(points, n, closed);
      ASSERT_EQ(spline->GetNumberOfPoints(), n) << "closed " << closed;
      ASSERT_EQ(spline->GetNumberOfLines(), 1);
      vtkIdType npts;
      const vtkIdType* ids;
      spline->GetLines()->GetCellAtId(0, npts, ids);
      // A closed curve stores no extra point: the cell repeats the first id at its end, so it has
      // n + 1 ids for n points.
      EXPECT_EQ(npts, closed ? n + 1 : n);
      if (closed) EXPECT_EQ(ids[npts - 1], ids[0]);
      for (const auto& p : input) EXPECT_LT(DistanceToNearestPoint(spline, p), 1e-6) << "n " << n;
    }
    // Too few points: nothing.
    EXPECT_EQ(CCommonMethod::CreateSpline(Points({{0, 0, 0}, {1, 0, 0}}), 10, closed)->GetNumberOfPoints(),
              closed ? 0 : 10);
  }
  // Smooth: on a quarter circle through 7 points it stays closer to the
  // circle than the chords do (their sagitta is 0.086).
  std::vector<CVector3d> arc;
  for (int i = 0; i <= 6; ++i) arc.emplace_back(10 * std::cos(i * kPi / 12), 10 * std::sin(i * kPi / 12), 0);
  // The bound of 0.06 is below that sagitta, so straight pieces between the 7 points would fail.
  auto curve = CCommonMethod::CreateSpline(Points(arc), 61, false);
  for (vtkIdType i = 0; i < curve->GetNumberOfPoints(); ++i)
    EXPECT_NEAR(CVector3d(curve->GetPoint(i)).Length(), 10.0, 0.06);
}

TEST(CommonMethodTest, LinePolyDataOpenAndClosed) {
  auto points = Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  auto open = CCommonMethod::CreateLinePolyData(points, false);
  auto closed = CCommonMethod::CreateLinePolyData(points, true);
  vtkIdType npts;
  const vtkIdType* ids;
  open->GetLines()->GetCellAtId(0, npts, ids);
  EXPECT_EQ(std::vector<vtkIdType>(ids, ids + npts), (std::vector<vtkIdType>{0, 1, 2}));
  closed->GetLines()->GetCellAtId(0, npts, ids);
  EXPECT_EQ(std::vector<vtkIdType>(ids, ids + npts), (std::vector<vtkIdType>{0, 1, 2, 0}));
  EXPECT_EQ(open->GetNumberOfPoints(), 3);
}

TEST(CommonMethodTest, SortLinePointsChainsShuffledSegmentsOfACircle) {
  // 12 segments of a circle, each with its own two points, shuffled and
  // some reversed: the result is one closed chain going round in order.
  const int n = 12;
  // Indices from n on wrap round, but only up to rounding: corner(12) lies about 1e-15 off
  // corner(0). Joining the ends must therefore allow a small tolerance.
  auto corner = [&](int i) { return CVector3d(5 * std::cos(2 * kPi * i / n), 5 * std::sin(2 * kPi * i / n), 1); };
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::mt19937 random(7);
  std::shuffle(order.begin(), order.end(), random);
  auto lines = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  vtkNew<vtkCellArray> cells;
  for (int k = 0; k < n; ++k) {
    const int i = order[k];
    // Segments 1, 4, 7 and 10 run backwards. The first one stays forwards, which fixes the
    // direction expected of the whole chain.
    const bool reversed = k % 3 == 1;
    const vtkIdType a = points->InsertNextPoint(corner(reversed ? i + 1 : i).Data());
    const vtkIdType b = points->InsertNextPoint(corner(reversed ? i : i + 1).Data());
    const vtkIdType seg[2] = {a, b};
    cells->InsertNextCell(2, seg);
  }
  lines->SetPoints(points);
  lines->SetLines(cells);

  ASSERT_TRUE(CCommonMethod::SortLinePoints(lines));
  // The 24 end points, two for each corner, are merged into 12; one cell of 13 ids then closes the
  // ring.
  ASSERT_EQ(lines->GetNumberOfPoints(), n);
  ASSERT_EQ(lines->GetNumberOfLines(), 1);
  vtkIdType npts;
  const vtkIdType* ids;
  lines->GetLines()->GetCellAtId(0, npts, ids);
  ASSERT_EQ(npts, n + 1);
  EXPECT_EQ(ids[0], ids[n]);
  // Start and direction of the first piece (segment order[0] forwards).
  ExpectNear(CVector3d(lines->GetPoint(0)), corner(order[0]));
  for (int i = 0; i < n; ++i) ExpectNear(CVector3d(lines->GetPoint(i)), corner(order[0] + i));
}

TEST(CommonMethodTest, SortLinePointsKeepsTheLongestOfSeveralChains) {
  auto lines = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> cells;
  // A short piece, then an open chain of 4 points given back to front.
  const CVector3d p[] = {{10, 0, 0}, {11, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  for (const auto& q : p) points->InsertNextPoint(q.Data());
  // The segments 2-3, 1-2 and 0-1 come in that order, so a chain begun with the first has to grow
  // at its front. Their shared ends are separate points with equal coordinates.
  for (vtkIdType s = 0; s < 4; ++s) {
    const vtkIdType seg[2] = {2 * s, 2 * s + 1};
    cells->InsertNextCell(2, seg);
  }
  lines->SetPoints(points);
  lines->SetLines(cells);
  // The answer is false, yet the line has been rewritten: the piece at 10-11 is gone and the
  // longest chain is what remains.
  EXPECT_FALSE(CCommonMethod::SortLinePoints(lines));
  ASSERT_EQ(lines->GetNumberOfPoints(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines->GetPoint(i)[0], double(i));
  vtkIdType npts;
  const vtkIdType* ids;
  lines->GetLines()->GetCellAtId(0, npts, ids);
  EXPECT_EQ(npts, 4);  // open: no closing id
}

TEST(CommonMethodTest, SphereAndLineActors) {
  // The centre goes into the actor's position and the mesh stays around the origin; with the
  // centre in both places the sphere would stand at twice its coordinates.
  auto sphere = CCommonMethod::CreateSphere(1, -2, 3, 0.5, 1, 0, 0, 0.7);
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(CVector3d(sphere->GetPosition()), CVector3d(1, -2, 3));
  double b[6];
  sphere->GetMapper()->GetInput()->GetBounds(b);
  EXPECT_NEAR(b[1] - b[0], 1.0, 0.01);
  EXPECT_NEAR(b[0] + b[1], 0.0, 1e-9);  // centred at the source's origin
  EXPECT_DOUBLE_EQ(sphere->GetProperty()->GetOpacity(), 0.7);
  EXPECT_DOUBLE_EQ(sphere->GetProperty()->GetColor()[0], 1.0);

  // Here it is the other way round: the mesh holds the real end points and the actor stays at the
  // origin. The bounds show 0.1 to be the radius of the line, not its width.
  auto line = CCommonMethod::CreateLine(CVector3d(0, 0, 0), CVector3d(0, 0, 10), 0.1, 0, 1, 0, 1);
  ASSERT_NE(line, nullptr);
  auto geometry = vtkPolyData::SafeDownCast(line->GetMapper()->GetInput());
  ASSERT_NE(geometry, nullptr);
  geometry->GetBounds(b);
  EXPECT_NEAR(b[4], 0.0, 1e-9);
  EXPECT_NEAR(b[5], 10.0, 1e-9);
  EXPECT_NEAR(b[1], 0.1, 1e-6);
  EXPECT_EQ(CVector3d(line->GetPosition()), CVector3d());
}

TEST(CommonMethodTest, DeleteDirectoryRefusesEmptyAndRelativePaths) {
  TempFolder temp;
  fs::create_directories(temp.Path() / "keep");
  const fs::path before = fs::current_path();
  // From here "keep" does name an existing folder, so the refusal comes from the relative path and
  // not from a missing target. The working folder belongs to the whole process and has to be put
  // back before temp is removed.
  fs::current_path(temp.Path());
  EXPECT_FALSE(CCommonMethod::DeleteDirectory(""));
  EXPECT_FALSE(CCommonMethod::DeleteDirectory("keep"));
  EXPECT_FALSE(CCommonMethod::DeleteDirectory("./keep/../keep"));
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(temp.Path() / "keep"));
}

TEST(CommonMethodTest, DeleteDirectoryRemovesLinksWithoutFollowingThem) {
  TempFolder temp;
  const fs::path outside = temp.Path() / "outside";
  fs::create_directories(outside / "deep");
  std::ofstream(outside / "deep" / "precious.txt") << "keep me";
  const fs::path tree = temp.Path() / "record";
  fs::create_directories(tree / "a" / "b");
  std::ofstream(tree / "a" / "b" / "file.txt") << "x";
  fs::create_directory_symlink(outside, tree / "a" / "linkToFolder");
  fs::create_symlink(outside / "deep" / "precious.txt", tree / "linkToFile");

  EXPECT_TRUE(CCommonMethod::DeleteDirectory(tree.string()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside / "deep" / "precious.txt"));

  // The path itself a link: only the link goes.
  const fs::path link = temp.Path() / "linkedRecord";
  fs::create_directory_symlink(outside, link);
  EXPECT_TRUE(CCommonMethod::DeleteDirectory(link.string()));
  // symlink_status looks at the entry itself, whereas exists on a plain path follows the link and
  // would report on its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_TRUE(fs::exists(outside / "deep" / "precious.txt"));

  // Missing counts as deleted; a plain file is not a folder.
  EXPECT_TRUE(CCommonMethod::DeleteDirectory((temp.Path() / "never").string()));
  std::ofstream(temp.Path() / "plain") << "p";
  EXPECT_FALSE(CCommonMethod::DeleteDirectory((temp.Path() / "plain").string()));
  EXPECT_TRUE(fs::exists(temp.Path() / "plain"));
}

TEST(CommonMethodTest, PointsWrittenAsTextLines) {
  TempFolder temp;
  const fs::path file = temp.Path() / "line.asc";
  auto points = Points({{1, 2, 3}, {0.1, -1e-5, 12345.678}});
  ASSERT_TRUE(CCommonMethod::WritePointsInToAscFile(points, file.string()));
  std::ifstream in(file);
  std::vector<CVector3d> back;
  double x, y, z;
  while (in >> x >> y >> z) back.emplace_back(x, y, z);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], CVector3d(1, 2, 3));
  EXPECT_EQ(back[1], CVector3d(0.1, -1e-5, 12345.678));  // 17 digits read back exactly
  // Only the target is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
}

TEST(CommonMethodTest, PointsThatCannotBeWrittenFailAndLeaveNothingBehind) {
  TempFolder temp;
  // No such folder: the temporary file cannot be opened.
  EXPECT_FALSE(CCommonMethod::WritePointsInToAscFile(Points({{1, 2, 3}}), (temp.Path() / "no" / "x.asc").string()));
  // The target is a folder with something in it: the rename fails.
  const fs::path target = temp.Path() / "taken";
  // A folder that is not empty cannot be replaced by a rename, so the failure comes at the last
  // step, when the temporary file is already written.
  fs::create_directories(target / "inside");
  EXPECT_FALSE(CCommonMethod::WritePointsInToAscFile(Points({{1, 2, 3}}), target.string()));
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  // Only "taken" is left, so the temporary file is gone after the failed rename.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
}

TEST(CommonMethodTest, MatrixEquality) {
  auto identity = vtkSmartPointer<vtkMatrix4x4>::New();
  auto other = vtkSmartPointer<vtkMatrix4x4>::New();
  EXPECT_TRUE(CCommonMethod::isMatrixEqual(identity, other));
  // Element by element, exactly: a tooth moved by the smallest amount counts as moved.
  other->SetElement(2, 3, 1e-12);
  EXPECT_FALSE(CCommonMethod::isMatrixEqual(identity, other));
  other->SetElement(2, 3, 0.0);
  EXPECT_TRUE(CCommonMethod::isMatrixEqual(identity, other));
  // A null matrix equals only another null one; against a real matrix it counts as different.
  EXPECT_FALSE(CCommonMethod::isMatrixEqual(identity, nullptr));
  EXPECT_TRUE(CCommonMethod::isMatrixEqual(nullptr, nullptr));
}
