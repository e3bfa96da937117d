/*
 * Checks the signed distance from each vertex of one mesh to the surface of another, negative
 * where the vertex is behind that surface. Measure() runs the mesh-to-mesh call and copies its
 * arrays, and the tests compare the result with sphere geometry, with a slow brute-force
 * evaluation, or with a second run under other placements, modes or threads. Exact mode gives true
 * distances; penetration mode has to match its negative values and may give smaller, non-negative
 * bounds elsewhere. The last test splits the penetration work into parts, which must run as sides,
 * then groups, then the finish.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>
#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include "korvel/CPenetrationParts.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/OcclusalContactCase.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

using Mode = CPolydataMethods::VertexValues;

// The facets lie inside the true sphere by less than 0.002, so distances between centres give the
// expected depths within the tolerances used here.
vtkSmartPointer<vtkPolyData> Sphere(const Eigen::Vector3d& centre, double radius) {
  auto source = vtkSmartPointer<vtkSphereSource>::New();
  source->SetCenter(centre.data());
  source->SetRadius(radius);
  source->SetThetaResolution(120);
  source->SetPhiResolution(120);
  // The source makes single precision points by default, too coarse for the 1e-9 comparisons after
  // a mesh is moved there and back.
  source->SetOutputPointsPrecision(vtkAlgorithm::DOUBLE_PRECISION);
  source->Update();
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  // The deep copy cuts the mesh loose from the source, which is released when the function
  // returns.
  mesh->DeepCopy(source->GetOutput());
  return mesh;
}

// The mesh with every point moved by `by`.
vtkSmartPointer<vtkPolyData> Moved(vtkPolyData* mesh, const Eigen::Affine3d& by) {
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  copy->DeepCopy(mesh);
  for (vtkIdType i = 0; i < copy->GetNumberOfPoints(); ++i) {
    double p[3];
    copy->GetPoint(i, p);
    const Eigen::Vector3d q = by * Eigen::Vector3d(p[0], p[1], p[2]);
    copy->GetPoints()->SetPoint(i, q.data());
  }
  // SetPoint() does not mark the points as changed; without this call, bounds cached for the old
  // positions could still be used.
  copy->GetPoints()->Modified();
  return copy;
}

vtkSmartPointer<vtkTransform> TransformOf(const Eigen::Affine3d& placement) {
  auto t = vtkSmartPointer<vtkTransform>::New();
  // Filled row by row, as vtkTransform expects. Eigen stores this matrix by columns, so handing
  // over its raw data would transpose it.
  double m[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i * 4 + j] = placement.matrix()(i, j);
  t->SetMatrix(m);
  t->Update();
  return t;
}

// Turns about the axis through the origin first and moves afterwards. The axis may have any length
// but zero, as it is normalised here.
Eigen::Affine3d RigidMotion(double angle, const Eigen::Vector3d& axis, const Eigen::Vector3d& move) {
  return Eigen::Translation3d(move) * Eigen::AngleAxisd(angle, axis.normalized());
}

// The result of one measurement. Entry i of a belongs to point i of the first mesh and is its
// distance to the second; b is the other way round.
struct Values {
  ToothCollision record;
  std::vector<double> a, b;
};

// A null transform stands for a mesh that is already placed in the world. Temporaries passed as
// transforms live until the call has returned, so callers can build them in the argument list.
Values Measure(vtkPolyData* a, vtkLinearTransform* ta, vtkPolyData* b, vtkLinearTransform* tb, Mode mode,
               const CVector3d& direction = CVector3d(0, -1, 0)) {
  auto va = vtkSmartPointer<vtkDoubleArray>::New();
  auto vb = vtkSmartPointer<vtkDoubleArray>::New();
  Values out;
  out.record = CPolydataMethods::distance_mesh_2_mesh(a, ta, b, tb, direction, va, vb, mode);
  for (vtkIdType i = 0; i < va->GetNumberOfTuples(); ++i) out.a.push_back(va->GetValue(i));
  for (vtkIdType i = 0; i < vb->GetNumberOfTuples(); ++i) out.b.push_back(vb->GetValue(i));
  return out;
}

// The list must not be empty: the end iterator would be dereferenced.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Every vertex against every triangle of the other mesh: the closest point,
// signed by the outward pseudo-normal there (the face normal inside a
// triangle, the mean of the faces at an edge, the angle-weighted mean at a
// corner), and negative only inside the other mesh's box.
class BruteForce {
 public:
  // Splits the cells into triangles, then sums face normals per edge and per corner, so that
  // Value() can look up a normal for whichever part of a triangle is closest.
  explicit BruteForce(vtkPolyData* mesh) {
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
      double p[3];
      mesh->GetPoint(i, p);
      m_points.emplace_back(p[0], p[1], p[2]);
    }
    vtkCellArray* polys = mesh->GetPolys();
    polys->InitTraversal();
    vtkIdType n;
    const vtkIdType* ids;
    m_box.setEmpty();
    while (polys->GetNextCell(n, ids)) {
      // Splits a polygon into a fan around its first point: corners 0, 1, 2, 3 give (0, 1, 2) and
      // (0, 2, 3). Cells with fewer than three points give nothing.
      for (vtkIdType k = 1; k + 1 < n; ++k) {
        const Eigen::Vector3i t(int(ids[0]), int(ids[k]), int(ids[k + 1]));
        // The box grows before the area test below, so it covers the corners of faces without area
        // too, but not points that no cell uses.
        for (int c = 0; c < 3; ++c) m_box.extend(m_points[t[c]]);
        const Eigen::Vector3d cross = (m_points[t[1]] - m_points[t[0]]).cross(m_points[t[2]] - m_points[t[0]]);
        // A face without area has no normal. Written as a negation, the test also drops a face
        // whose cross product is NaN.
        if (!(cross.norm() > 0)) continue;
        m_triangles.push_back(t);
        m_faceNormals.push_back(cross.normalized());
      }
    }
    std::map<std::pair<int, int>, Eigen::Vector3d> edges;
    std::map<int, Eigen::Vector3d> corners;
    for (std::size_t f = 0; f < m_triangles.size(); ++f)
      for (int k = 0; k < 3; ++k) {
        const int u = m_triangles[f][k], v = m_triangles[f][(k + 1) % 3], w = m_triangles[f][(k + 2) % 3];
        const Eigen::Vector3d e1 = m_points[v] - m_points[u], e2 = m_points[w] - m_points[u];
        // The angle at corner u, from 0 to pi. Taking atan2 of sine and cosine parts keeps it
        // right for obtuse corners, where the dot product is negative.
        const double angle = std::atan2(e1.cross(e2).norm(), e1.dot(e2));
        // Weighting by angle makes the normal independent of how a flat face is cut: two triangles
        // of 45 degrees at a corner add as much as one of 90.
        corners.try_emplace(u, Eigen::Vector3d::Zero()).first->second += angle * m_faceNormals[f];
        // The key has the lower id first, so two faces that walk a shared edge in opposite
        // directions add to the same entry.
        edges.try_emplace(std::minmax(u, v), Eigen::Vector3d::Zero()).first->second += m_faceNormals[f];
      }
    // Opposite normals can cancel at a corner. The sum then stays zero, and the sign test in
    // Value() reads it as not behind.
    for (auto& [id, n] : corners) m_corner[id] = n.norm() > 0 ? n.normalized() : n;
    for (auto& [key, n] : edges) m_edge[key] = n.normalized();
  }

  double Value(const Eigen::Vector3d& q) const {
    double best = std::numeric_limits<double>::infinity();
    Eigen::Vector3d normal = Eigen::Vector3d::Zero(), closest;
    for (std::size_t f = 0; f < m_triangles.size(); ++f) {
      int region;
      const Eigen::Vector3d c = Closest(q, f, region);
      const double d = (q - c).norm();
      // On a tie the earlier triangle stays. Triangles that share the closest edge or corner look
      // up the same summed normal, so their order does not change the sign there.
      if (d >= best) continue;
      best = d;
      closest = c;
      const Eigen::Vector3i& t = m_triangles[f];
      // Picks the normal from the region code. Region 5, for example, is the edge from corner 1 to
      // corner (5 - 3) % 3 = 2, and region 6 runs from corner 2 back to corner 0.
      if (region == 0)
        normal = m_faceNormals[f];
      else if (region <= 3)
        normal = m_corner.at(t[region - 1]);
      else
        normal = m_edge.at(std::minmax(t[region - 4], t[(region - 3) % 3]));
    }
    // The slack grows with the box, so that a point on the box's face is not put outside by
    // rounding.
    const double slack = 1e-9 * std::max(1.0, m_box.diagonal().norm());
    const bool inBox = m_box.exteriorDistance(q) <= slack;
    // An open mesh has no true inside, and a point far beyond its rim can still be behind the
    // nearest face. The box test keeps such a point positive.
    return inBox && (q - closest).dot(normal) < 0 ? -best : best;
  }

 private:
  // Region 0 inside, 1-3 at corner k - 1, 4-6 on the edge from corner k - 4 to the next.
  Eigen::Vector3d Closest(const Eigen::Vector3d& p, std::size_t f, int& region) const {
    // Finds the closest point of triangle f and reports through region whether it is in the face,
    // on an edge or at a corner.
    const Eigen::Vector3d& a = m_points[m_triangles[f][0]];
    const Eigen::Vector3d& b = m_points[m_triangles[f][1]];
    const Eigen::Vector3d& c = m_points[m_triangles[f][2]];
    // The plane's closest point when inside, else the best of the three edges.
    const Eigen::Vector3d n = m_faceNormals[f];
    // The normal has length 1, so n.dot(p - a) is the signed height over the plane, and
    // subtracting it along n drops p onto the plane.
    const Eigen::Vector3d onPlane = p - n * n.dot(p - a);
    // True when the projected point is on the inner side of the edge from u to v. The normal comes
    // from the same corner order, so the inner side is the positive one for either winding; a
    // point on the edge counts as inside.
    auto inside = [&](const Eigen::Vector3d& u, const Eigen::Vector3d& v) {
      return (v - u).cross(onPlane - u).dot(n) >= 0;
    };
    // The comma sets the region first and then returns the projected point.
    if (inside(a, b) && inside(b, c) && inside(c, a)) return region = 0, onPlane;
    const Eigen::Vector3d* corner[3] = {&a, &b, &c};
    double best = std::numeric_limits<double>::infinity();
    Eigen::Vector3d result;
    for (int k = 0; k < 3; ++k) {
      const Eigen::Vector3d& u = *corner[k];
      const Eigen::Vector3d& v = *corner[(k + 1) % 3];
      // The place along the edge, held between its ends. The division is by more than zero,
      // because a triangle with an area has no edge of length zero.
      const double t = std::clamp((p - u).dot(v - u) / (v - u).squaredNorm(), 0.0, 1.0);
      const Eigen::Vector3d q = u + t * (v - u);
      const double d = (p - q).norm();
      if (d < best) {
        best = d;
        result = q;
        // Clamping gives exactly 0 or 1 at the ends, so comparing with == is enough to tell a
        // corner. At the end of the last edge, k = 2 gives (2 + 1) % 3 + 1 = 1, which is corner 0.
        region = t == 0.0 ? k + 1 : t == 1.0 ? (k + 1) % 3 + 1 : k + 4;
      }
    }
    return result;
  }

  // All points of the mesh by point id, including those no triangle uses.
  std::vector<Eigen::Vector3d> m_points;
  std::vector<Eigen::Vector3i> m_triangles;
  // Unit normals, at the same index as their triangle in m_triangles.
  std::vector<Eigen::Vector3d> m_faceNormals;
  std::map<int, Eigen::Vector3d> m_corner;
  // Keyed by the two point ids, the lower one first.
  std::map<std::pair<int, int>, Eigen::Vector3d> m_edge;
  Eigen::AlignedBox3d m_box;
};

}  // namespace

TEST(VertexDistanceTest, SpheresOverlappingOrApartReadTheirDepthOrGapAndSignExactlyTheInsideVertices) {
  struct Row {
    double apart;
    Mode mode;
    double minimum;  // NaN: only the signs are checked
  };
  // Two spheres of radius 5 touch at 10 apart: 9.4 leaves them 0.6 into each other and 10.5 leaves
  // a gap of 0.5. Penetration mode gives only a lower bound for the gap, so that row has no
  // expected minimum.
  const Row rows[] = {
      {9.4, Mode::kExact, -0.6},
      {9.4, Mode::kPenetration, -0.6},
      {10.5, Mode::kExact, 0.5},
      {10.5, Mode::kPenetration, std::nan("")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "apart " << row.apart << " exact " << (row.mode == Mode::kExact));
    const Eigen::Vector3d ca(0, 0, 0), cb(row.apart, 0, 0);
    auto a = Sphere(ca, 5.0), b = Sphere(cb, 5.0);
    const Values v = Measure(a, nullptr, b, nullptr, row.mode);
    ASSERT_EQ(v.a.size(), static_cast<std::size_t>(a->GetNumberOfPoints()));
    ASSERT_EQ(v.b.size(), static_cast<std::size_t>(b->GetNumberOfPoints()));
    if (!std::isnan(row.minimum)) {
      EXPECT_NEAR(Min(v.a), row.minimum, 0.02);
      EXPECT_NEAR(Min(v.b), row.minimum, 0.02);
    }
    EXPECT_NEAR(v.record.m_Distance, std::min(Min(v.a), Min(v.b)), 1e-12);
    // The faceted sphere lies within 0.002 of the true one.
    for (auto [mesh, values, other] : {std::make_tuple(a.Get(), &v.a, cb), std::make_tuple(b.Get(), &v.b, ca)})
      for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        const double r = (Eigen::Vector3d(p[0], p[1], p[2]) - other).norm();
        // Vertices between 4.99 and 5.0 from the other centre are skipped, because there a vertex
        // can lie inside the true sphere and still outside its flat facets.
        if (r < 4.99) EXPECT_LT((*values)[i], 0.0) << i;
        if (r > 5.0) EXPECT_GT((*values)[i], 0.0) << i;
      }
  }
}

TEST(VertexDistanceTest, OpenCrownsFacingEachOtherReadTheOverlapAtTheTipAndPositiveRims) {
  // Upper crown pointing to -y, lower to +y, poles 0.3 into each other.
  const Eigen::Affine3d upperPose =
      Eigen::Translation3d(0, 5.0 - 0.15, 0) * Eigen::AngleAxisd(M_PI / 2, Eigen::Vector3d::UnitX());
  // With a height of 5, the upper pole lands at y = 4.85 - 5 = -0.15 and the lower one at -4.85 +
  // 5 = 0.15, which makes the overlap 0.3.
  const Eigen::Affine3d lowerPose =
      Eigen::Translation3d(0, -5.0 + 0.15, 0) * Eigen::AngleAxisd(-M_PI / 2, Eigen::Vector3d::UnitX());
  // Rings of equal counts (a crowded pole) and evenly spread points.
  for (const bool even : {false, true}) {
    SCOPED_TRACE(even ? "even dome" : "dome");
    auto dome =
        even ? molvra::test::MakeEvenDome(4.0, 3.4, 5.0, 12, 32) : molvra::test::MakeDome(4.0, 3.4, 5.0, 12, 32);
    auto upper = Moved(dome, upperPose), lower = Moved(dome, lowerPose);
    const Values v = Measure(upper, nullptr, lower, nullptr, Mode::kExact);
    EXPECT_NEAR(Min(v.a), -0.3, 0.02);
    EXPECT_NEAR(Min(v.b), -0.3, 0.02);
    EXPECT_NEAR(v.record.m_Distance, -0.3, 0.02);
    // The rim ring (the first 32 points) of both crowns.
    for (int i = 0; i < 32; ++i) {
      EXPECT_GT(v.a[i], 0.0) << i;
      EXPECT_GT(v.b[i], 0.0) << i;
    }
    // The direction does not change a value.
    const Values reversed = Measure(upper, nullptr, lower, nullptr, Mode::kExact, CVector3d(0, 1, 0));
    EXPECT_EQ(reversed.a, v.a);
    EXPECT_EQ(reversed.b, v.b);
  }
}

TEST(VertexDistanceTest, PlacementsThroughTransformsGiveTheValuesOfMeshesPlacedInAdvance) {
  const Eigen::Affine3d upperPose =
      Eigen::Translation3d(0, 4.85, 0) * Eigen::AngleAxisd(M_PI / 2, Eigen::Vector3d::UnitX());
  const Eigen::Affine3d lowerPose =
      Eigen::Translation3d(0, -4.85, 0) * Eigen::AngleAxisd(-M_PI / 2, Eigen::Vector3d::UnitX());
  auto dome = molvra::test::MakeDome(4.0, 3.4, 5.0, 12, 32);
  struct Pair {
    vtkSmartPointer<vtkPolyData> a, b;
  };
  // One pair that overlaps, one that is apart and one of open crowns, so that both signs and both
  // kinds of surface go through the transforms.
  const Pair pairs[] = {{Sphere({0, 0, 0}, 5), Sphere({9.4, 0, 0}, 5)},
                        {Sphere({0, 0, 0}, 5), Sphere({10.5, 0, 0}, 5)},
                        {Moved(dome, upperPose), Moved(dome, lowerPose)}};
  const Eigen::Affine3d ta = RigidMotion(0.7, {1, 2, 3}, {5, -3, 12});
  const Eigen::Affine3d tb = RigidMotion(-1.9, {-2, 1, 0.5}, {-20, 4, 1});
  for (const Pair& pair : pairs)
    for (Mode mode : {Mode::kExact, Mode::kPenetration}) {
      const Values direct = Measure(pair.a, nullptr, pair.b, nullptr, mode);
      // The same world placement: meshes moved back by the inverse, then placed by the transforms.
      auto a = Moved(pair.a, ta.inverse()), b = Moved(pair.b, tb.inverse());
      // Moving back and placing again cancels only up to rounding, so the values are compared
      // within 1e-9 and not for equality.
      const Values placed = Measure(a, TransformOf(ta), b, TransformOf(tb), mode);
      ASSERT_EQ(placed.a.size(), direct.a.size());
      ASSERT_EQ(placed.b.size(), direct.b.size());
      // Box bounds depend on how a box lies, so in penetration mode only the
      // negative values (all exact) and the signs are compared.
      auto same = [mode](double got, double want) {
        // The whole "or" is the condition: exact mode and negative values need the same number,
        // any other value only has to be non-negative.
        return mode == Mode::kExact || want < 0 ? std::abs(got - want) <= 1e-9 : got >= 0;
      };
      for (std::size_t i = 0; i < direct.a.size(); ++i) ASSERT_TRUE(same(placed.a[i], direct.a[i])) << i;
      for (std::size_t i = 0; i < direct.b.size(); ++i) ASSERT_TRUE(same(placed.b[i], direct.b[i])) << i;
      EXPECT_TRUE(same(placed.record.m_Distance, direct.record.m_Distance));
    }
}

TEST(VertexDistanceTest, ExactValuesOfCrownPairsEqualABruteForceEvaluationAndTheRecordIsThePlainForm) {
  // The fixed seed repeats the same sequence of shifts and turns in each run.
  std::mt19937 random(35);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int pair = 0; pair < 10; ++pair) {
    SCOPED_TRACE(pair);
    // Multiplication and remainder go from left to right, so pair 7 gives 1 + 21 % 16 = 6 here and
    // 17 + 35 % 16 = 20 for the second crown. The ten pairs use ten different ids on each side.
    molvra::test::CrownShape shapeA = molvra::test::CrownShapeOfTooth(1 + pair * 3 % 16);
    molvra::test::CrownShape shapeB = molvra::test::CrownShapeOfTooth(17 + pair * 5 % 16);
    auto a = molvra::test::MakeSyntheticTooth(shapeA, 5).crown;
    // B facing A's tip from above, shifted and turned a little, so that most pairs overlap.
    molvra::test::ToothPose pose;
    pose.rotation = Eigen::AngleAxisd(M_PI + 0.2 * unit(random),
                                      Eigen::Vector3d(unit(random), 1.0, 0.1 * unit(random)).normalized())
                        .toRotationMatrix();
    // The offset along z is the sum of the heights less 0 to 2, so the sideways shift and the turn
    // decide whether a pair really overlaps.
    pose.translation = Eigen::Vector3d(unit(random), unit(random), shapeA.height + shapeB.height - 1.0 + unit(random));
    auto b = molvra::test::MakeSyntheticTooth(shapeB, 5, pose).crown;
    const Eigen::Affine3d ta = RigidMotion(unit(random), {unit(random), 1, unit(random)}, {unit(random), 0, 0});
    auto placedA = Moved(a, ta.inverse());

    const Values v = Measure(placedA, TransformOf(ta), b, nullptr, Mode::kExact);
    // Built from the meshes as they stand in the world, while Measure() gets the first one moved
    // back and its transform. Agreement therefore covers the handling of transforms as well.
    const BruteForce againstA(a), againstB(b);
    for (vtkIdType i = 0; i < a->GetNumberOfPoints(); ++i) {
      double p[3];
      a->GetPoint(i, p);
      ASSERT_NEAR(v.a[i], againstB.Value({p[0], p[1], p[2]}), 1e-9) << "A " << i;
    }
    for (vtkIdType i = 0; i < b->GetNumberOfPoints(); ++i) {
      double p[3];
      b->GetPoint(i, p);
      ASSERT_NEAR(v.b[i], againstA.Value({p[0], p[1], p[2]}), 1e-9) << "B " << i;
    }
    const ToothCollision plain = CPolydataMethods::distance_mesh_2_mesh(placedA, TransformOf(ta), b, nullptr);
    // Asking for the value arrays must not change the record, hence exact equality with the call
    // that omits them.
    EXPECT_EQ(v.record.m_Distance, plain.m_Distance);
    EXPECT_NEAR(v.record.m_Distance, std::min(Min(v.a), Min(v.b)), 1e-12);
    // Penetration mode: the same negative values, positive bounds elsewhere.
    const Values bounded = Measure(placedA, TransformOf(ta), b, nullptr, Mode::kPenetration);
    // An overlap has to be reported with the exact depth; for a gap, any bound above zero and up
    // to the true distance will do.
    if (plain.m_Distance < 0)
      EXPECT_EQ(bounded.record.m_Distance, plain.m_Distance);
    else
      EXPECT_TRUE(bounded.record.m_Distance > 0 && bounded.record.m_Distance <= plain.m_Distance);
    for (std::size_t i = 0; i < v.a.size(); ++i) {
      if (v.a[i] < 0) EXPECT_EQ(bounded.a[i], v.a[i]) << i;
      if (v.a[i] >= 0) EXPECT_TRUE(bounded.a[i] >= 0 && bounded.a[i] <= v.a[i] + 1e-12) << i;
    }
  }
}

TEST(VertexDistanceTest, ManyThreadsOnSharedMeshesGiveTheSerialValues) {
  auto a = Sphere({0, 0, 0}, 5), b = Sphere({9.4, 0.3, -0.2}, 5);
  const auto ta = TransformOf(RigidMotion(0.3, {0, 1, 0}, {0, 0.1, 0}));
  const Values serial = Measure(a, ta, b, nullptr, Mode::kExact);
  // Both meshes are prepared on this thread before a worker starts, so the workers do not meet in
  // that step.
  CPolydataMethods::PrepareDistanceTree(a);
  CPolydataMethods::PrepareDistanceTree(b);
  // Sized in advance: each thread writes only its own element and the vector never moves, so no
  // lock is needed.
  std::vector<Values> results(16);
  std::vector<vtkSmartPointer<vtkTransform>> transforms;
  // Each thread gets its own transform of equal value, since reading a vtkTransform can bring its
  // inner state up to date.
  for (int i = 0; i < 16; ++i) transforms.push_back(TransformOf(RigidMotion(0.3, {0, 1, 0}, {0, 0.1, 0})));
  std::vector<std::thread> threads;
  // The index is captured by value, because the loop changes i while earlier threads may still be
  // starting.
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] { results[i] = Measure(a, transforms[i], b, nullptr, Mode::kExact); });
  for (std::thread& t : threads) t.join();
  for (const Values& r : results) {
    EXPECT_EQ(r.a, serial.a);
    EXPECT_EQ(r.b, serial.b);
    EXPECT_EQ(r.record.m_Distance, serial.record.m_Distance);
  }
}

TEST(VertexDistanceTest, AMeshWithoutTrianglesGivesTheDefaultRecordAndEmptyArrays) {
  auto empty = vtkSmartPointer<vtkPolyData>::New();
  const Values v = Measure(Sphere({0, 0, 0}, 5), nullptr, empty, nullptr, Mode::kExact);
  EXPECT_FALSE(v.record.m_Flag);
  EXPECT_TRUE(v.a.empty());
  EXPECT_TRUE(v.b.empty());
  // A null mesh is treated like one without triangles and not dereferenced.
  const Values none = Measure(nullptr, nullptr, Sphere({0, 0, 0}, 5), nullptr, Mode::kExact);
  EXPECT_FALSE(none.record.m_Flag);
}

TEST(VertexDistanceTest, PenetrationModeGivesExactModesNegativeValuesAndPositiveLowerBoundsElsewhere) {
  struct Row {
    std::string name;
    vtkSmartPointer<vtkPolyData> a, b;  // placed in the world
    bool meets;                         // some vertex lies behind the other surface
  };
  std::vector<Row> rows;
  std::mt19937 random(71);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int pair = 0; pair < 6; ++pair) {
    // The first ids run 2, 7, 12 and then repeat, while the second ones run 18, 21, 24, 27, 30,
    // 18, so no two pairs are the same.
    molvra::test::CrownShape shapeA = molvra::test::CrownShapeOfTooth(2 + pair * 5 % 15);
    molvra::test::CrownShape shapeB = molvra::test::CrownShapeOfTooth(18 + pair * 3 % 15);
    molvra::test::ToothPose pose;
    pose.rotation = Eigen::AngleAxisd(M_PI + 0.3 * unit(random),
                                      Eigen::Vector3d(unit(random), 1.0, 0.2 * unit(random)).normalized())
                        .toRotationMatrix();
    // Tips 1.5 into each other, give or take.
    pose.translation = Eigen::Vector3d(0.5 * unit(random), 0.5 * unit(random),
                                       shapeA.height + shapeB.height - 1.5 + 0.3 * unit(random));
    rows.push_back({"crowns " + std::to_string(pair), molvra::test::MakeSyntheticTooth(shapeA, 6).crown,
                    molvra::test::MakeSyntheticTooth(shapeB, 6, pose).crown, true});
  }
  // The two-jaw case: facing pairs in contact, one at the plain gap, and neighbours across.
  molvra::test::OcclusalCaseOptions options;
  options.rings = 14;
  options.segments = 40;
  // Contact depths are given by the id of one crown of a facing pair. The rows join ids that add
  // up to 33: 8 with 25 and 3 with 30 are set to touch, 9 with 24 is not listed and stays apart.
  options.contactDepths = {{8, 0.3}, {3, 0.6}};
  auto crown = [&](ToothID id) { return molvra::test::OcclusalCaseCrown(id, 0.0, options); };
  rows.push_back({"case 8-25", crown(8), crown(25), true});
  rows.push_back({"case 3-30", crown(3), crown(30), true});
  rows.push_back({"case 9-24", crown(9), crown(24), false});
  rows.push_back({"case 8-26", crown(8), crown(26), false});
  // The same case with evenly spread crown points and shallow contacts.
  molvra::test::OcclusalCaseOptions even = options;
  even.evenSpacing = true;
  even.rings = 20;
  even.segments = 72;
  even.contactDepths = {{8, 0.1}, {3, 0.05}};
  auto evenCrown = [&](ToothID id) { return molvra::test::OcclusalCaseCrown(id, 0.0, even); };
  rows.push_back({"even case 8-25", evenCrown(8), evenCrown(25), true});
  rows.push_back({"even case 3-30", evenCrown(3), evenCrown(30), true});
  rows.push_back({"even case 8-24", evenCrown(8), evenCrown(24), false});
  // A point no cell uses, inside the other sphere.
  auto dotted = Sphere({0, 0, 0}, 5);
  // The point lies outside its own sphere, which ends at x = 5, and about 0.41 from the other
  // centre, so it is some 4.6 deep. A search that groups only points used by cells would miss it.
  dotted->GetPoints()->InsertNextPoint(9.0, 0.1, 0.0);
  rows.push_back({"spheres with a loose point", dotted, Sphere({9.4, 0, 0}, 5), true});
  // Shallow overlaps: groups of points wholly behind the other surface by
  // less than their own size, beside groups just in front.
  rows.push_back({"spheres 0.3 into each other", Sphere({0, 0, 0}, 5), Sphere({9.7, 0.2, -0.1}, 5), true});
  // The centres are sqrt(0.3 * 0.3 + 9.9 * 9.9) = 9.905 apart, which leaves an overlap of just
  // under 0.1.
  rows.push_back({"spheres 0.1 into each other", Sphere({0, 0, 0}, 5), Sphere({0.3, 9.9, 0}, 5), true});

  const Eigen::Affine3d ta = RigidMotion(0.9, {1, -2, 0.5}, {3, 7, -11});
  const Eigen::Affine3d tb = RigidMotion(-2.3, {0.2, 1, 1}, {-8, 2, 5});
  // The scale is applied after the rigid motion. Mesh B is then stored at 0.8 of its size, so a
  // depth of 0.3 in the world is only 0.24 in its own coordinates, and distances have to be
  // measured in the world.
  const Eigen::Affine3d scaled = Eigen::Affine3d(Eigen::Scaling(1.25)) * tb;
  for (const Row& row : rows)
    for (const Eigen::Affine3d& placeB : {tb, scaled}) {
      SCOPED_TRACE(row.name + (&placeB == &scaled ? ", scaled" : ""));
      // Meshes moved back by the inverse, so that the transforms put them in their places.
      auto a = Moved(row.a, ta.inverse()), b = Moved(row.b, placeB.inverse());
      const Values exact = Measure(a, TransformOf(ta), b, TransformOf(placeB), Mode::kExact);
      const Values fast = Measure(a, TransformOf(ta), b, TransformOf(placeB), Mode::kPenetration);
      ASSERT_EQ(fast.a.size(), exact.a.size());
      ASSERT_EQ(fast.b.size(), exact.b.size());
      int negatives = 0;
      for (auto [got, want] : {std::make_pair(&fast.a, &exact.a), std::make_pair(&fast.b, &exact.b)})
        for (std::size_t i = 0; i < want->size(); ++i) {
          if ((*want)[i] < 0) {
            ++negatives;
            // Equality without a tolerance: penetration mode may skip work only for vertices that
            // are not behind.
            ASSERT_EQ((*got)[i], (*want)[i]) << i;
          } else {
            ASSERT_GE((*got)[i], 0.0) << i;
            ASSERT_LE((*got)[i], (*want)[i] + 1e-12) << i;
          }
        }
      // Guards the fixtures themselves: a pair meant to overlap has to have a negative value, and
      // a pair meant to be apart must have none.
      EXPECT_EQ(negatives > 0, row.meets);
      if (exact.record.m_Distance < 0) {
        EXPECT_EQ(fast.record.m_Distance, exact.record.m_Distance);
      } else {
        EXPECT_GT(fast.record.m_Distance, 0.0);
        EXPECT_LE(fast.record.m_Distance, exact.record.m_Distance);
      }
    }
}

TEST(VertexDistanceTest, PenetrationPartsInAnyOrderOnSeveralThreadsGiveTheSingleCallBitForBit) {
  struct Row {
    std::string name;
    vtkSmartPointer<vtkPolyData> a, b;  // placed in the world
    bool meets;                         // apart, the whole walk ends at the root and leaves no group
  };
  molvra::test::OcclusalCaseOptions dense;
  dense.rings = 30;
  dense.segments = 120;
  dense.contactDepths = {{8, 0.3}};
  // The copy keeps the other options of the dense case, but replacing the depths leaves only id 3
  // in contact. That is why the pair 8-24 is apart.
  molvra::test::OcclusalCaseOptions even = dense;
  even.evenSpacing = true;
  even.rings = 40;
  even.segments = 150;
  even.contactDepths = {{3, 0.1}};
  auto dotted = Sphere({0, 0, 0}, 5);
  dotted->GetPoints()->InsertNextPoint(9.0, 0.1, 0.0);
  const Row rows[] = {
      {"dense case 8-25", molvra::test::OcclusalCaseCrown(8, 0.0, dense),
       molvra::test::OcclusalCaseCrown(25, 0.0, dense), true},
      {"even case 3-30", molvra::test::OcclusalCaseCrown(3, 0.0, even), molvra::test::OcclusalCaseCrown(30, 0.0, even),
       true},
      {"even case 8-24 (apart)", molvra::test::OcclusalCaseCrown(8, 0.0, even),
       molvra::test::OcclusalCaseCrown(24, 0.0, even), false},
      {"spheres with a loose point", dotted, Sphere({9.4, 0, 0}, 5), true},
      {"spheres 0.3 into each other", Sphere({0, 0, 0}, 5), Sphere({9.7, 0.2, -0.1}, 5), true},
  };
  const Eigen::Affine3d ta = RigidMotion(0.9, {1, -2, 0.5}, {3, 7, -11});
  const Eigen::Affine3d tb = RigidMotion(-2.3, {0.2, 1, 1}, {-8, 2, 5});
  std::mt19937 random(5);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto a = Moved(row.a, ta.inverse()), b = Moved(row.b, tb.inverse());
    const auto transformA = TransformOf(ta), transformB = TransformOf(tb);
    const Values single = Measure(a, transformA, b, transformB, Mode::kPenetration);
    auto va = vtkSmartPointer<vtkDoubleArray>::New();
    auto vb = vtkSmartPointer<vtkDoubleArray>::New();
    // The parts write their values into these two arrays, which are read only after Finish().
    CPenetrationParts parts(a, transformA, b, transformB, va, vb);
    // The second side first, beside the first.
    std::thread second([&] { parts.RunSide(1); });
    parts.RunSide(0);
    // Both sides have to be done before the groups are prepared; the groups come from what the
    // sides left open.
    second.join();
    const std::size_t count = parts.PrepareGroups();
    // With more than four groups, each of the four threads below has at least one to run.
    if (row.meets) EXPECT_GT(count, 4u);
    std::vector<std::size_t> order(count);
    for (std::size_t k = 0; k < count; ++k) order[k] = k;
    // Shuffled so that a result that depends on the order of the groups would show up.
    std::shuffle(order.begin(), order.end(), random);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        // Thread t takes every fourth entry from t on, so each group runs exactly once. With 10
        // groups, thread 1 runs entries 1, 5 and 9.
        for (std::size_t k = static_cast<std::size_t>(t); k < count; k += 4) parts.RunGroup(order[k]);
      });
    // All groups have to be complete before Finish() puts the record together.
    for (std::thread& thread : threads) thread.join();
    const ToothCollision record = parts.Finish();
    std::vector<double> gotA(va->GetPointer(0), va->GetPointer(0) + va->GetNumberOfTuples());
    std::vector<double> gotB(vb->GetPointer(0), vb->GetPointer(0) + vb->GetNumberOfTuples());
    EXPECT_EQ(gotA, single.a);
    EXPECT_EQ(gotB, single.b);
    // The points behind, as a scan of each side's values for negatives finds them.
    for (int side = 0; side < 2; ++side) {
      const std::vector<double>& values = side == 0 ? single.a : single.b;
      // The list starts with an entry that cannot be a result, to show that Behind() replaces what
      // it is given and does not append.
      std::vector<std::pair<std::int64_t, double>> scanned, behind{{-7, 1.0}};
      for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] < 0) scanned.emplace_back(static_cast<std::int64_t>(i), values[i]);
      parts.Behind(side, behind);
      // The comparison includes the order, so Behind() has to list the points by rising id, each
      // with its exact value.
      EXPECT_EQ(behind, scanned) << side;
      if (row.meets) EXPECT_FALSE(behind.empty()) << side;
    }
    // Without value arrays: the same points behind and the same record.
    CPenetrationParts bare(a, transformA, b, transformB, nullptr, nullptr);
    bare.RunSide(0);
    bare.RunSide(1);
    // PrepareGroups() is called once, in the loop's start, and its count is kept in n.
    for (std::size_t k = 0, n = bare.PrepareGroups(); k < n; ++k) bare.RunGroup(k);
    for (int side = 0; side < 2; ++side) {
      std::vector<std::pair<std::int64_t, double>> kept, unkept;
      parts.Behind(side, kept);
      // Called here before Finish() and above after it: the points behind are ready as soon as the
      // groups have run.
      bare.Behind(side, unkept);
      EXPECT_EQ(unkept, kept) << side;
    }
    const ToothCollision bareRecord = bare.Finish();
    EXPECT_EQ(bareRecord.m_Distance, single.record.m_Distance);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bareRecord.m_PointOnFirst[k], single.record.m_PointOnFirst[k]) << k;
    EXPECT_EQ(record.m_Flag, single.record.m_Flag);
    EXPECT_EQ(record.m_Distance, single.record.m_Distance);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(record.m_PointOnFirst[k], single.record.m_PointOnFirst[k]) << k;
      EXPECT_EQ(record.m_PointOnSecond[k], single.record.m_PointOnSecond[k]) << k;
      EXPECT_EQ(record.m_Direction[k], single.record.m_Direction[k]) << k;
    }
  }
  // Without triangles: the default record, empty arrays, no groups.
  auto empty = vtkSmartPointer<vtkPolyData>::New();
  auto va = vtkSmartPointer<vtkDoubleArray>::New();
  CPenetrationParts parts(empty, nullptr, Sphere({0, 0, 0}, 1), nullptr, va, nullptr);
  parts.RunSide(0);
  parts.RunSide(1);
  EXPECT_EQ(parts.PrepareGroups(), 0u);
  EXPECT_FALSE(parts.Finish().m_Flag);
  // The entry looks like a real point behind, so it would be taken for a result if the list were
  // not cleared for an empty mesh.
  std::vector<std::pair<std::int64_t, double>> behind{{3, -1.0}};
  parts.Behind(0, behind);
  EXPECT_TRUE(behind.empty());
  EXPECT_EQ(va->GetNumberOfTuples(), 0);
}
