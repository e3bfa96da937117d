#include <algorithm>
#include <cmath>
#include <string>
#include <limits>
#include <map>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <vtkCellArray.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include "korvel/CClosestPairParts.h"
#include "korvel/CMeshTree.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/ToothCollision.h"
#include "tests/support/SyntheticShapes.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/VectorExpect.h"

namespace {

using molvra::test::ExpectNear;

using molvra::test::MakeGridCube;

vtkSmartPointer<vtkTransform> Placement(double angle, const CVector3d& axis, const CVector3d& move) {
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->PostMultiply();
  t->RotateWXYZ(angle, axis[0], axis[1], axis[2]);
  t->Translate(move[0], move[1], move[2]);
  t->Update();
  return t;
}

// `local` followed by `common`.
vtkSmartPointer<vtkTransform> Then(vtkTransform* local, vtkTransform* common) {
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->PostMultiply();
  t->Concatenate(local);
  t->Concatenate(common);
  t->Update();
  return t;
}

CVector3d Direction(vtkTransform* t, const CVector3d& d) {
  double out[3];
  t->TransformVector(d.Data(), out);
  return CVector3d(out);
}

vtkSmartPointer<vtkPolyData> Copy(vtkPolyData* mesh) {
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  copy->DeepCopy(mesh);
  return copy;
}

void ExpectSame(const ToothCollision& a, const ToothCollision& b) {
  EXPECT_EQ(a.m_Distance, b.m_Distance);
  EXPECT_EQ(a.m_Direction, b.m_Direction);
  EXPECT_EQ(a.m_PointOnFirst, b.m_PointOnFirst);
  EXPECT_EQ(a.m_PointOnSecond, b.m_PointOnSecond);
  EXPECT_EQ(a.m_Flag, b.m_Flag);
}

molvra::test::SyntheticTooth Crown(int resolution, double halfWidth = 4.0) {
  molvra::test::CrownShape shape;
  shape.halfWidth = halfWidth;
  return molvra::test::MakeSyntheticTooth(shape, resolution);
}

Eigen::Affine3d PlacementOf(vtkTransform* t) {
  Eigen::Affine3d placement = Eigen::Affine3d::Identity();
  if (!t) return placement;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) placement.matrix()(i, j) = t->GetMatrix()->GetElement(i, j);
  return placement;
}

// The rule measured the long way: every vertex of each placed mesh against
// the other surface, signed inside the other's box; the smaller side wins.
double EveryVertexDistance(vtkPolyData* a, vtkTransform* ta, vtkPolyData* b, vtkTransform* tb) {
  const auto treeA = CMeshTree::Get(a);
  const auto treeB = CMeshTree::Get(b);
  const Eigen::Affine3d aIntoB = PlacementOf(tb).inverse() * PlacementOf(ta);
  auto side = [](const CMeshTree& from, const CMeshTree& to, const Eigen::Affine3d& into) {
    const double slack = 1e-9 * std::max(1.0, to.Box().diagonal().norm());
    double best = std::numeric_limits<double>::infinity();
    for (const Eigen::Vector3d& v : from.Vertices()) {
      const Eigen::Vector3d q = into * v;
      const CMeshTree::Closest c = to.Query(q);
      const bool behind = to.Box().exteriorDistance(q) <= slack && (q - c.point).dot(c.normal) < 0.0;
      best = std::min(best, behind ? -c.distance : c.distance);
    }
    return best;
  };
  return std::min(side(*treeA, *treeB, aIntoB), side(*treeB, *treeA, aIntoB.inverse()));
}

vtkSmartPointer<vtkPolyData> SphereMesh(double radius, int theta, int phi) {
  vtkNew<vtkSphereSource> source;
  source->SetRadius(radius);
  source->SetThetaResolution(theta);
  source->SetPhiResolution(phi);
  source->Update();
  return Copy(source->GetOutput());
}

vtkSmartPointer<vtkPolyData> UnitSphere() { return SphereMesh(1.0, 64, 64); }

}  // namespace

TEST(MeshDistanceTest, UnitCubesApartAndOverlappingPlacedDirectlyOrThroughAMotion) {
  struct Case {
    const char* name;
    double shift;  // mesh 2 along x
    double distance, tolerance;
  };
  const Case cases[] = {{"one apart", 2.0, 1.0, 1e-6}, {"overlap 0.3", 0.7, -0.3, 0.02}};
  auto cube = MakeGridCube(1.0, 8);
  auto other = MakeGridCube(1.0, 8);
  auto identity = vtkSmartPointer<vtkTransform>::New();
  auto motion = Placement(37, CVector3d(1, -2, 0.5), CVector3d(12, -3, 40));
  for (const Case& c : cases) {
    auto shift = Placement(0, CVector3d(0, 0, 1), CVector3d(c.shift, 0, 0));
    for (vtkTransform* common : {identity.GetPointer(), motion.GetPointer()}) {
      SCOPED_TRACE(std::string(c.name) + (common == motion ? ", moved" : ""));
      const ToothCollision r = CPolydataMethods::distance_mesh_2_mesh(cube, common, other, Then(shift, common));
      ASSERT_TRUE(r.m_Flag);
      EXPECT_NEAR(r.m_Distance, c.distance, c.tolerance);
      ExpectNear(r.m_Direction, Direction(common, CVector3d(1, 0, 0)), 1e-6);
      // Contact points in each cube's own coordinates: on the facing sides.
      EXPECT_NEAR(r.m_PointOnFirst[0], 1.0, 1e-6);
      EXPECT_NEAR(r.m_PointOnSecond[0], 0.0, 1e-6);
      // The other way round the direction turns.
      const ToothCollision back = CPolydataMethods::distance_mesh_2_mesh(other, Then(shift, common), cube, common);
      EXPECT_NEAR(back.m_Distance, c.distance, c.tolerance);
      ExpectNear(back.m_Direction, Direction(common, CVector3d(-1, 0, 0)), 1e-6);
    }
  }
}

TEST(MeshDistanceTest, OpenCrownsAtAKnownGap) {
  // Two crowns side by side along axis 1; their gum lines hold the points
  // (+-halfWidth, 0, 0), the widest place, so the gap is exact there.
  const auto a = Crown(12);
  const auto b = Crown(10, 3.5);
  const double gap = 0.5;
  auto beside = Placement(0, CVector3d(0, 0, 1), CVector3d(4.0 + 3.5 + gap, 0, 0));
  auto motion = Placement(-71, CVector3d(0.3, 1, 0.2), CVector3d(-20, 5, 9));
  auto identity = vtkSmartPointer<vtkTransform>::New();
  for (vtkTransform* common : {identity.GetPointer(), motion.GetPointer()}) {
    const ToothCollision r = CPolydataMethods::distance_mesh_2_mesh(a.crown, common, b.crown, Then(beside, common));
    ASSERT_TRUE(r.m_Flag);
    EXPECT_NEAR(r.m_Distance, gap, 0.02);
    EXPECT_GT(r.m_Direction.DotVector(Direction(common, CVector3d(1, 0, 0))), 0.99);
  }
  // The same crown twice, placed apart: one mesh, one tree.
  auto self = Placement(0, CVector3d(0, 0, 1), CVector3d(8.0 + gap, 0, 0));
  EXPECT_NEAR(CPolydataMethods::distance_mesh_2_mesh(a.crown, nullptr, a.crown, self).m_Distance, gap, 0.02);
  // Pushed together by 0.4 they overlap by about that much.
  auto pushed = Placement(0, CVector3d(0, 0, 1), CVector3d(4.0 + 3.5 - 0.4, 0, 0));
  const ToothCollision overlap = CPolydataMethods::distance_mesh_2_mesh(a.crown, nullptr, b.crown, pushed);
  EXPECT_LT(overlap.m_Distance, -0.3);
  EXPECT_GT(overlap.m_Distance, -0.45);
  EXPECT_GT(overlap.m_Direction[0], 0.9);
}

TEST(MeshDistanceTest, PointsUnderAnOpenCrownAreNotInside) {
  // A small cube below the crown's open gum line: behind the rim's normals,
  // but outside the crown's box, so apart.
  const auto a = Crown(12);
  auto cube = MakeGridCube(1.0, 2);
  auto below = Placement(0, CVector3d(0, 0, 1), CVector3d(-0.5, -0.5, -4));
  const ToothCollision r = CPolydataMethods::distance_mesh_2_mesh(a.crown, nullptr, cube, below);
  ASSERT_TRUE(r.m_Flag);
  EXPECT_GT(r.m_Distance, 3.0);
}

TEST(MeshDistanceTest, EmptyOrMissingMeshGivesTheDefaultRecord) {
  auto cube = MakeGridCube(1.0, 2);
  auto empty = vtkSmartPointer<vtkPolyData>::New();
  auto pointsOnly = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> points;
  points->InsertNextPoint(0, 0, 0);
  pointsOnly->SetPoints(points);
  for (vtkPolyData* none : {empty.GetPointer(), pointsOnly.GetPointer(), static_cast<vtkPolyData*>(nullptr)}) {
    for (bool first : {true, false}) {
      const ToothCollision r = first ? CPolydataMethods::distance_mesh_2_mesh(none, nullptr, cube, nullptr)
                                     : CPolydataMethods::distance_mesh_2_mesh(cube, nullptr, none, nullptr);
      ExpectSame(r, ToothCollision());
    }
  }
}

TEST(MeshDistanceTest, ChangedGeometryIsMeasuredAgain) {
  auto moving = MakeGridCube(1.0, 4);
  auto fixed = MakeGridCube(1.0, 4);
  auto beside = Placement(0, CVector3d(0, 0, 1), CVector3d(3, 0, 0));
  EXPECT_NEAR(CPolydataMethods::distance_mesh_2_mesh(moving, nullptr, fixed, beside).m_Distance, 2.0, 1e-9);
  // Same object, new points: the old tree must not answer.
  vtkPoints* points = moving->GetPoints();
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    points->SetPoint(i, p[0] + 1.5, p[1], p[2]);
  }
  points->Modified();
  EXPECT_NEAR(CPolydataMethods::distance_mesh_2_mesh(moving, nullptr, fixed, beside).m_Distance, 0.5, 1e-9);
}

TEST(MeshDistanceTest, AClearedCacheKeepsNoTreeAndBuildsThemAgain) {
  CMeshTree::ClearCache();
  auto a = MakeGridCube(1.0, 4);
  auto b = MakeGridCube(1.0, 4);
  auto beside = Placement(0, CVector3d(0, 0, 1), CVector3d(3, 0, 0));
  EXPECT_NEAR(CPolydataMethods::distance_mesh_2_mesh(a, nullptr, b, beside).m_Distance, 2.0, 1e-9);
  const std::size_t kept = CMeshTree::CachedTriangles();
  EXPECT_EQ(kept, CMeshTree::Get(a)->TriangleCount() + CMeshTree::Get(b)->TriangleCount());
  // A tree held across the clear still answers; the cache keeps nothing.
  const std::shared_ptr<const CMeshTree> held = CMeshTree::Get(a);
  CMeshTree::ClearCache();
  EXPECT_EQ(CMeshTree::CachedTriangles(), 0u);
  EXPECT_NEAR(held->Query(Eigen::Vector3d(0.5, 0.5, 5)).distance, 4.0, 1e-9);
  EXPECT_NE(CMeshTree::Get(a), held);
  EXPECT_NEAR(CPolydataMethods::distance_mesh_2_mesh(a, nullptr, b, beside).m_Distance, 2.0, 1e-9);
  EXPECT_EQ(CMeshTree::CachedTriangles(), kept);
}

TEST(MeshDistanceTest, ThreadsOnDistinctPairsAndOnOnePairGiveTheSerialResults) {
  // Serial results on copies, so that the threads below build the trees of
  // the originals while they run.
  struct Pair {
    vtkSmartPointer<vtkPolyData> a, b;
    vtkSmartPointer<vtkTransform> ta, tb;
  };
  std::vector<Pair> pairs;
  for (int i = 0; i < 8; ++i) {
    const auto x = Crown(8 + i, 3.0 + 0.2 * i);
    const auto y = Crown(9 + i, 3.5);
    pairs.push_back({x.crown, y.crown, Placement(10.0 * i, CVector3d(0, 0, 1), CVector3d(i, 0, 0)),
                     Then(Placement(0, CVector3d(0, 0, 1), CVector3d(3.0 + 0.2 * i + 3.5 + 0.1 * i - 0.3, 0, 0)),
                          Placement(10.0 * i, CVector3d(0, 0, 1), CVector3d(i, 0, 0)))});
  }
  std::vector<ToothCollision> serial;
  for (const Pair& p : pairs)
    serial.push_back(CPolydataMethods::distance_mesh_2_mesh(Copy(p.a), p.ta, Copy(p.b), p.tb));

  std::vector<ToothCollision> parallel(pairs.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < pairs.size(); ++i)
    threads.emplace_back([&, i] {
      parallel[i] = CPolydataMethods::distance_mesh_2_mesh(pairs[i].a, pairs[i].ta, pairs[i].b, pairs[i].tb);
    });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(parallel[i].m_Flag);
    ExpectSame(parallel[i], serial[i]);
  }

  // Sixteen threads on one fresh pair, all building and querying the same trees.
  const auto x = Crown(20);
  const auto y = Crown(18);
  auto apart = Placement(5, CVector3d(0, 1, 0), CVector3d(8.2, 0, 0));
  const ToothCollision expected = CPolydataMethods::distance_mesh_2_mesh(Copy(x.crown), nullptr, Copy(y.crown), apart);
  std::vector<ToothCollision> same(16);
  threads.clear();
  for (std::size_t i = 0; i < same.size(); ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 5; ++k) same[i] = CPolydataMethods::distance_mesh_2_mesh(x.crown, nullptr, y.crown, apart);
    });
  for (auto& t : threads) t.join();
  for (const auto& r : same) ExpectSame(r, expected);
}

TEST(MeshDistanceTest, PrunedSearchGivesTheValueOfMeasuringEveryVertex) {
  // Random neighbours from the crown library, open crowns and closed teeth,
  // side by side along axis 1 with gaps, touches and overlaps, tilted and
  // turned, all under one common motion.
  std::mt19937 random(29);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  auto turn = [&](double degrees) {
    return Placement(degrees * unit(random), CVector3d(unit(random), unit(random), 1.0 + unit(random)),
                     CVector3d(0, 0, 0));
  };
  auto common = Placement(53, CVector3d(0.4, -1, 0.7), CVector3d(-14, 22, 6));
  const int ids[] = {1, 3, 6, 8, 12, 14, 19, 21, 27, 30};
  int touching = 0, overlapping = 0;
  for (int i = 0; i < 20; ++i) {
    const molvra::test::CrownShape shapeA = molvra::test::CrownShapeOfTooth(ids[i % 10]);
    const molvra::test::CrownShape shapeB = molvra::test::CrownShapeOfTooth(ids[(i * 7 + 3) % 10]);
    const auto a = molvra::test::MakeSyntheticTooth(shapeA, 8 + i % 5);
    const auto b = molvra::test::MakeSyntheticTooth(shapeB, 7 + i % 4);
    const double gap = 0.9 * unit(random);
    auto ta = Then(turn(12), common);
    auto tb = Then(Then(turn(12), Placement(0, CVector3d(0, 0, 1),
                                            CVector3d(shapeA.halfWidth + shapeB.halfWidth + gap, 0.5 * unit(random),
                                                      0.5 * unit(random)))),
                   common);
    vtkPolyData* meshA = i % 2 ? a.solid : a.crown;
    vtkPolyData* meshB = i % 3 ? b.solid : b.crown;
    const double expected = EveryVertexDistance(meshA, ta, meshB, tb);
    const ToothCollision r = CPolydataMethods::distance_mesh_2_mesh(meshA, ta, meshB, tb);
    ASSERT_TRUE(r.m_Flag);
    EXPECT_NEAR(r.m_Distance, expected, 1e-9) << "pair " << i << ", gap " << gap;
    touching += std::abs(expected) < 0.1;
    overlapping += expected < 0.0;
  }
  // The table holds all three kinds of pair.
  EXPECT_GT(touching, 0);
  EXPECT_GT(overlapping, 0);
  EXPECT_LT(overlapping, 20);

  // Unit spheres 2.5 and 1.8 apart, pole to pole.
  const auto sphere = UnitSphere();
  for (const auto& [apart, value] : {std::pair{2.5, 0.5}, std::pair{1.8, -0.2}}) {
    auto placed = Then(Placement(0, CVector3d(0, 0, 1), CVector3d(0, 0, apart)), common);
    const ToothCollision r = CPolydataMethods::distance_mesh_2_mesh(sphere, common, sphere, placed);
    EXPECT_NEAR(r.m_Distance, value, 0.01) << apart;
    EXPECT_NEAR(r.m_Distance, EveryVertexDistance(sphere, common, sphere, placed), 1e-9) << apart;
  }
}

TEST(MeshDistanceTest, NeighboursMillimetresApartGiveTheValueOfMeasuringEveryVertexAndAContactPairAtThatDistance) {
  // Gaps of up to several millimetres, where most vertex groups lie outside
  // the other mesh's box and are measured pair by pair: side by side, side
  // by side with a turn about the vertical (boxes crossing), diagonal (boxes
  // apart on every axis), and each pair in both orders. Contact points, placed,
  // lie the value apart.
  struct Row {
    double gap, turn, rise;
  };
  const Row rows[] = {{0.05, 0, 0}, {0.8, 0, 0},     {2.5, 0, 0},    {3.6, 0, 0},
                      {1.2, 25, 0}, {2.9, -40, 0.6}, {2.0, 10, 9.0}, {6.0, 0, 7.5}};
  auto common = Placement(31, CVector3d(-0.3, 1, 0.5), CVector3d(8, -3, 12));
  const auto a = Crown(14).solid;
  const auto b = Crown(12, 3.4).crown;
  for (const Row& row : rows) {
    auto ta = Then(Placement(0, CVector3d(0, 0, 1), CVector3d(0, 0, 0)), common);
    auto tb = Then(Placement(row.turn, CVector3d(0, 0, 1), CVector3d(4.0 + 3.4 + row.gap, 0.3, row.rise)), common);
    for (int order = 0; order < 2; ++order) {
      vtkPolyData* m1 = order ? b.Get() : a.Get();
      vtkPolyData* m2 = order ? a.Get() : b.Get();
      vtkTransform* t1 = order ? tb.Get() : ta.Get();
      vtkTransform* t2 = order ? ta.Get() : tb.Get();
      const double expected = EveryVertexDistance(m1, t1, m2, t2);
      const ToothCollision r = CPolydataMethods::distance_mesh_2_mesh(m1, t1, m2, t2);
      ASSERT_TRUE(r.m_Flag);
      EXPECT_NEAR(r.m_Distance, expected, 1e-9) << "gap " << row.gap << ", turn " << row.turn << ", order " << order;
      ASSERT_GT(expected, 0.0);
      double p1[3], p2[3];
      t1->TransformPoint(r.m_PointOnFirst.Data(), p1);
      t2->TransformPoint(r.m_PointOnSecond.Data(), p2);
      const double apart = std::sqrt(vtkMath::Distance2BetweenPoints(p1, p2));
      EXPECT_NEAR(apart, r.m_Distance, 1e-9) << "gap " << row.gap << ", order " << order;
    }
  }

  // A sphere beside a coarse cube, turned: the nearest points lie inside
  // the cube's large triangles, and from the cube's side its corners reach
  // into sphere cells; gaps from a touch to far apart.
  const auto sphere = UnitSphere();
  const auto cube = MakeGridCube(3.0, 2);
  for (const double gap : {0.01, 0.4, 1.7, 4.0}) {
    auto tc = Then(Placement(17, CVector3d(1, 1, 0), CVector3d(0, 0, 0)), common);
    auto ts = Then(Placement(0, CVector3d(0, 0, 1), CVector3d(3.0 + 1.0 + gap, 1.3, 1.1)), common);
    for (int order = 0; order < 2; ++order) {
      vtkPolyData* m1 = order ? sphere.Get() : cube.Get();
      vtkPolyData* m2 = order ? cube.Get() : sphere.Get();
      vtkTransform* t1 = order ? ts.Get() : tc.Get();
      vtkTransform* t2 = order ? tc.Get() : ts.Get();
      EXPECT_NEAR(CPolydataMethods::distance_mesh_2_mesh(m1, t1, m2, t2).m_Distance,
                  EveryVertexDistance(m1, t1, m2, t2), 1e-9)
          << "cube and sphere, gap " << gap << ", order " << order;
    }
  }

  // Equal spheres side by side: both sides give the same value, and mesh 1's
  // nearest vertex is the contact point on the first mesh.
  auto left = Then(Placement(0, CVector3d(0, 0, 1), CVector3d(0, 0, 0)), common);
  auto right = Then(Placement(180, CVector3d(0, 0, 1), CVector3d(3.25, 0, 0)), common);
  const ToothCollision r = CPolydataMethods::distance_mesh_2_mesh(sphere, left, sphere, right);
  EXPECT_NEAR(r.m_Distance, EveryVertexDistance(sphere, left, sphere, right), 1e-9);
  bool isVertex = false;
  for (vtkIdType i = 0; i < sphere->GetNumberOfPoints(); ++i) {
    double x[3];
    sphere->GetPoint(i, x);
    isVertex = isVertex || vtkMath::Distance2BetweenPoints(x, r.m_PointOnFirst.Data()) == 0.0;
  }
  EXPECT_TRUE(isVertex);
}

// The closest triangle follows one rule whatever the walk starts from: the
// smallest squared distance, the lowest index among equal ones. The points
// include a sphere's poles and corners, where a fan of triangles ties
// exactly, and points on the mesh and off it.
TEST(MeshDistanceTest, ClosestTriangleIsTheLowestIndexAmongTheNearestFromAnyStart) {
  auto sphere = SphereMesh(5.0, 48, 24);
  const auto tree = CMeshTree::Get(sphere);
  ASSERT_TRUE(tree && !tree->Empty());
  const int triangles = static_cast<int>(tree->TriangleCount());
  std::vector<Eigen::Vector3d> points;
  for (const Eigen::Vector3d& v : {tree->Vertices()[0], tree->Vertices()[1], tree->Vertices()[7]}) {
    points.push_back(v);         // on a corner: every triangle around it ties
    points.push_back(v * 0.9);   // inside, facing the corner
    points.push_back(v * 1.37);  // outside
  }
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(-7.0, 7.0);
  for (int i = 0; i < 40; ++i) points.emplace_back(unit(random), unit(random), unit(random));
  for (const Eigen::Vector3d& p : points) {
    int want = -1;
    double best = std::numeric_limits<double>::infinity();
    for (int f = 0; f < triangles; ++f) {
      const double d = tree->SquaredDistance(p, f);
      if (d < best) best = d, want = f;
    }
    for (int hint : {-1, 0, triangles / 2, triangles - 1, want})
      EXPECT_EQ(tree->ClosestTriangle(p, hint), want) << p.transpose() << " from " << hint;
  }
}

// A nearly nearest triangle: its distance is the upper bound, the nearest
// lies between the bounds, and the bounds stay within the tolerance; with
// no tolerance the triangle is a nearest one. Points far off see much of
// the sphere at nearly one distance.
TEST(MeshDistanceTest, ANearTriangleIsWithinItsToleranceOfTheNearestAndItsBoundsHoldIt) {
  auto sphere = SphereMesh(5.0, 64, 32);
  const auto tree = CMeshTree::Get(sphere);
  ASSERT_TRUE(tree && !tree->Empty());
  std::mt19937 random(9);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<Eigen::Vector3d> points = {Eigen::Vector3d::Zero(), Eigen::Vector3d(0.1, -0.2, 0.05)};
  for (int i = 0; i < 30; ++i) {
    const Eigen::Vector3d direction = Eigen::Vector3d(unit(random), unit(random), unit(random)).normalized();
    points.push_back(direction * (6.0 + 20.0 * (unit(random) + 1.0)));
    points.push_back(direction * 4.0 * (unit(random) + 1.0) / 2.0);
  }
  for (const Eigen::Vector3d& p : points) {
    double nearest = std::numeric_limits<double>::infinity();
    for (int f = 0; f < static_cast<int>(tree->TriangleCount()); ++f)
      nearest = std::min(nearest, std::sqrt(tree->SquaredDistance(p, f)));
    for (double tolerance : {0.0, 0.05, 0.5})
      for (int hint : {-1, 0, static_cast<int>(tree->TriangleCount()) / 2}) {
        SCOPED_TRACE(testing::Message() << p.transpose() << " tolerance " << tolerance << " from " << hint);
        double lower = -1.0, upper = -1.0;
        const int f = tree->NearTriangle(p, hint, tolerance, lower, upper);
        ASSERT_GE(f, 0);
        EXPECT_EQ(upper, std::sqrt(tree->SquaredDistance(p, f)));
        EXPECT_LE(lower, nearest * (1 + 1e-12));
        EXPECT_GE(upper, nearest);
        EXPECT_LE(upper, lower * (1.0 + tolerance) * (1 + 1e-12));
        if (tolerance == 0.0) EXPECT_EQ(upper, nearest);
      }
  }
}

TEST(MeshDistanceTest, ClosestPairPartsInAnyOrderOnSeveralThreadsGiveThePlainRecord) {
  // Neighbours with gaps, touches and deep overlaps, open crowns and closed
  // teeth, and spheres pole to pole.
  std::mt19937 random(41);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  auto common = Placement(-31, CVector3d(1, 0.3, -0.6), CVector3d(5, -9, 12));
  struct Row {
    vtkSmartPointer<vtkPolyData> a, b;
    vtkSmartPointer<vtkTransform> ta, tb;
  };
  std::vector<Row> rows;
  std::vector<molvra::test::SyntheticTooth> teeth;  // keeps the meshes alive
  const int ids[] = {2, 5, 7, 9, 13, 18, 22, 26, 29, 31};
  for (int i = 0; i < 12; ++i) {
    const molvra::test::CrownShape shapeA = molvra::test::CrownShapeOfTooth(ids[i % 10]);
    const molvra::test::CrownShape shapeB = molvra::test::CrownShapeOfTooth(ids[(i * 3 + 1) % 10]);
    teeth.push_back(molvra::test::MakeSyntheticTooth(shapeA, 10 + i % 4));
    teeth.push_back(molvra::test::MakeSyntheticTooth(shapeB, 9 + i % 3));
    const double gap = i < 4 ? 0.5 * unit(random) : -1.8 + 0.5 * unit(random);
    auto ta = Then(Placement(10 * unit(random), CVector3d(unit(random), 1, 0.5), CVector3d(0, 0, 0)), common);
    auto tb = Then(Placement(10 * unit(random), CVector3d(0.3, unit(random), 1),
                             CVector3d(shapeA.halfWidth + shapeB.halfWidth + gap, 0.4 * unit(random), 0)),
                   common);
    const auto& a = teeth[teeth.size() - 2];
    const auto& b = teeth.back();
    rows.push_back({i % 2 ? a.solid : a.crown, i % 3 ? b.solid : b.crown, ta, tb});
  }
  const auto sphere = UnitSphere();
  rows.push_back({sphere, sphere, common, Then(Placement(0, CVector3d(0, 0, 1), CVector3d(0, 0, 1.8)), common)});
  rows.push_back({sphere, sphere, common, Then(Placement(0, CVector3d(0, 0, 1), CVector3d(0, 0, 2.5)), common)});
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const Row& row = rows[r];
    const ToothCollision plain = CPolydataMethods::distance_mesh_2_mesh(row.a, row.ta, row.b, row.tb);
    // No guess, one just above the distance, and ones at and below it, which miss.
    const struct {
      double guess;
      bool missed;
    } guesses[] = {{std::numeric_limits<double>::infinity(), false},
                   {plain.m_Distance + 0.05, false},
                   {plain.m_Distance, true},
                   {plain.m_Distance - 0.5, true}};
    for (const auto& guess : guesses) {
      SCOPED_TRACE("guess " + std::to_string(guess.guess));
      CClosestPairParts parts(row.a, row.ta, row.b, row.tb, guess.guess);
      const std::size_t count = parts.PartCount();
      EXPECT_GT(count, 8u);
      auto run = [&] {
        std::vector<std::size_t> order(count);
        for (std::size_t k = 0; k < count; ++k) order[k] = k;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < 3; ++t)
          threads.emplace_back([&, t] {
            for (std::size_t k = t; k < count; k += 3) parts.RunPart(order[k]);
          });
        for (std::thread& thread : threads) thread.join();
      };
      run();
      EXPECT_EQ(parts.Missed(), guess.missed);
      if (parts.Missed()) {
        parts.DropGuess();
        run();
        EXPECT_FALSE(parts.Missed());
      }
      ExpectSame(parts.Finish(), plain);
    }
  }
  // Without triangles: the default record.
  auto empty = vtkSmartPointer<vtkPolyData>::New();
  CClosestPairParts none(empty, nullptr, sphere, nullptr);
  EXPECT_EQ(none.PartCount(), 0u);
  ExpectSame(none.Finish(), ToothCollision());
}
