/*
 * Checks how a brush picks its region on a mesh by walking along edges from a start point, and how
 * that region is then deformed, on flat sheets with countable answers and on a scan-like jaw. A
 * walk yields the points within the path radius, the triangles around them and a normal; a smaller
 * walk, or the first ring, yields the handles. Both lists go to the deformer, which changes the
 * mesh in place, so the old points are copied before each move. The expected sets come from a
 * closed formula and a scan over all cells rather than from a second walk.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CDeformMesh.h"
#include "korvel/CKNeighbour.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticShapes.h"

namespace {

using molvra::test::MakeGridSheet;
using molvra::test::MakeScanSurface;

constexpr int kGrid = 16;  // points 0..16 in x and y, unit spacing

// Ids run row by row along x, kGrid + 1 = 17 points to a row, so the centre (8, 8) is 8 * 17 + 8 =
// 144. The tests rely on MakeGridSheet numbering its points alike.
vtkIdType GridId(int i, int j) { return static_cast<vtkIdType>(j * (kGrid + 1) + i); }

// Edge-path distance on the sheet, whose squares are split along the
// (i, j)-(i+1, j+1) diagonal: diagonal steps only where x and y grow together.
double GridPathDistance(int di, int dj) {
  const int a = std::abs(di), b = std::abs(dj);
  // The step (3, 2) costs two diagonals and one edge, 2 * 1.414 + 1 = 3.83, while (3, -2) has no
  // diagonal to use and costs 5. For a zero offset either branch will do: min(a, b) is then 0 and
  // both formulas give the same length.
  if ((di >= 0) == (dj >= 0)) return std::sqrt(2.0) * std::min(a, b) + std::abs(a - b);
  return a + b;
}

std::set<vtkIdType> AsSet(vtkIdList* ids) {
  std::set<vtkIdType> s;
  for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i) s.insert(ids->GetId(i));
  return s;
}

// Takes a triangle as soon as one corner is in the set, so the result reaches one ring beyond the
// points given.
std::set<vtkIdType> CellsAround(vtkPolyData* mesh, const std::set<vtkIdType>& points) {
  std::set<vtkIdType> cells;
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(c, npts, pts);
    for (vtkIdType k = 0; k < npts; ++k)
      if (points.count(pts[k])) cells.insert(c);
  }
  return cells;
}

// Includes the outer corners of the rim triangles, which the walk itself did not reach; a point
// missing here must not be moved by the deformation.
std::set<vtkIdType> PointsOf(vtkPolyData* mesh, vtkIdList* cells) {
  std::set<vtkIdType> points;
  for (vtkIdType c = 0; c < cells->GetNumberOfIds(); ++c) {
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(cells->GetId(c), npts, pts);
    points.insert(pts, pts + npts);
  }
  return points;
}

// Stored as doubles, which hold float and double coordinates alike without rounding; the later
// test for a move of exactly 0 depends on that.
vtkSmartPointer<vtkPoints> CopyPoints(vtkPolyData* mesh) {
  auto copy = vtkSmartPointer<vtkPoints>::New();
  copy->SetDataTypeToDouble();
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) copy->InsertNextPoint(mesh->GetPoint(i));
  return copy;
}

// The jaw with double points, so that exact displacements are representable.
vtkSmartPointer<vtkPolyData> DoubleJaw() {
  auto jaw = MakeScanSurface(60000);
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  for (vtkIdType i = 0; i < jaw->GetNumberOfPoints(); ++i) points->InsertNextPoint(jaw->GetPoint(i));
  jaw->SetPoints(points);
  return jaw;
}

// Left at the length of the cross product, twice the triangle's area, because only the sign of a
// dot product is needed. The points are passed apart from the mesh so that the same triangles can
// be read with the old and the new positions.
CVector3d Normal(vtkPoints* points, vtkPolyData* mesh, vtkIdType cell) {
  vtkIdType npts;
  const vtkIdType* pts;
  mesh->GetCellPoints(cell, npts, pts);
  const CVector3d a(points->GetPoint(pts[0])), b(points->GetPoint(pts[1])), c(points->GetPoint(pts[2]));
  return (b - a).CrossVector(c - a);
}

// The quality bar of a deformation: handles moved by exactly disp, nothing
// outside the region moved, no triangle turned over.
void ExpectSoundDeformation(vtkPolyData* mesh, vtkPoints* before, vtkIdList* handles, vtkIdList* region,
                            const CVector3d& disp) {
  const std::set<vtkIdType> regionPoints = PointsOf(mesh, region);
  const std::set<vtkIdType> handleSet = AsSet(handles);
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    const CVector3d moved = CVector3d(mesh->GetPoint(i)) - CVector3d(before->GetPoint(i));
    // Handles are tested first since they also lie in the region. A region point that is no handle
    // may end anywhere, as long as the triangle test below holds.
    if (handleSet.count(i)) {
      ASSERT_LT((moved - disp).Length(), 1e-9) << "handle " << i;
    } else if (!regionPoints.count(i)) {
      ASSERT_EQ(moved.Length(), 0.0) << "outside point " << i;
    }
  }
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    const CVector3d n0 = Normal(before, mesh, c), n1 = Normal(mesh->GetPoints(), mesh, c);
    // The dot product is positive while a triangle has turned by less than 90 degrees. A triangle
    // squeezed to zero area gives 0 and fails too.
    ASSERT_GT(n0.Dot(n1), 0.0) << "cell " << c << " turned over";
  }
}

struct WalkCase {
  const char* name;
  int i, j;
  double radius;
};

TEST(KNeighbourTest, GridWalkReachesExactlyThePointsWithinThePathRadius) {
  // Radius 3.2 around (8, 8) tells the two diagonals apart: (10, 10) is 2.83 away and reached,
  // (10, 6) is 4 away and left out. With 0.5 only the start remains, yet the triangles around it
  // are still expected.
  const WalkCase cases[] = {
      {"centre", 8, 8, 3.2},
      {"radius below every edge", 8, 8, 0.5},
      {"corner, cut by the border", 0, 0, 4.1},
      {"edge middle", 8, 0, 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sheet = MakeGridSheet(kGrid);
    CKNeighbour walker;
    walker.SetMesh(sheet);
    walker.SetStartPointId(static_cast<int>(GridId(c.i, c.j)));
    walker.SetRaidus(c.radius);
    ASSERT_TRUE(walker.Run());

    std::set<vtkIdType> expected;
    for (int j = 0; j <= kGrid; ++j)
      for (int i = 0; i <= kGrid; ++i)
        if (GridPathDistance(i - c.i, j - c.j) <= c.radius) expected.insert(GridId(i, j));
    EXPECT_EQ(AsSet(walker.GetTraveledPtIds()), expected);
    EXPECT_EQ(walker.GetTraveledPtIds()->GetId(0), GridId(c.i, c.j));
    EXPECT_EQ(AsSet(walker.GetTraveledCellIds()), CellsAround(sheet, expected));
    // The set would hide a triangle listed twice, the count does not.
    EXPECT_EQ(walker.GetTraveledCellIds()->GetNumberOfIds(),
              static_cast<vtkIdType>(CellsAround(sheet, expected).size()));
    EXPECT_NEAR(walker.m_Normal[0], 0.0, 1e-12);
    EXPECT_NEAR(walker.m_Normal[1], 0.0, 1e-12);
    EXPECT_NEAR(walker.m_Normal[2], 1.0, 1e-12);
  }
}

TEST(KNeighbourTest, NormalIsAreaWeighted) {
  // A tent: a big triangle facing +z and a small one facing +x share an edge.
  vtkNew<vtkPoints> points;
  points->InsertNextPoint(0, 0, 0);
  points->InsertNextPoint(0, 3, 0);
  points->InsertNextPoint(-3, 0, 0);
  points->InsertNextPoint(0, 0, -1);
  vtkNew<vtkCellArray> polys;
  const vtkIdType big[3] = {0, 1, 2}, small[3] = {0, 3, 1};
  polys->InsertNextCell(3, big);
  polys->InsertNextCell(3, small);
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  CKNeighbour walker;
  walker.SetMesh(mesh);
  walker.SetStartPointId(0);
  // Shorter than every edge, so the walk stays at point 0 and the normal comes from the two
  // triangles that meet there.
  walker.SetRaidus(0.1);
  ASSERT_TRUE(walker.Run());
  // Areas 4.5 (+z) and 1.5 (+x): the normal leans 3 : 1 towards z.
  const CVector3d expected = CVector3d(1.0, 0.0, 3.0).UnitVector();
  // The cross products (0, 0, 9) and (3, 0, 0) sum to (3, 0, 9), which has the direction (1, 0,
  // 3); equal weights would give (1, 0, 1).
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(walker.m_Normal[k], expected[k], 1e-12);
}

TEST(KNeighbourTest, RefusesAStartThatIsNoPoint) {
  auto sheet = MakeGridSheet(4);
  // A sheet of 4 squares a side has 5 * 5 = 25 points, ids 0 to 24, so 25 is the first id past the
  // end.
  for (const int start : {-1, 25, 1000}) {
    CKNeighbour walker;
    walker.SetMesh(sheet);
    walker.SetStartPointId(start);
    walker.SetRaidus(2.0);
    EXPECT_FALSE(walker.Run()) << start;
    EXPECT_EQ(walker.GetTraveledPtIds()->GetNumberOfIds(), 0);
    EXPECT_EQ(walker.m_Normal[2], 0.0);
  }
  CKNeighbour noMesh;
  noMesh.SetStartPointId(0);
  EXPECT_FALSE(noMesh.Run());
}

TEST(DeformMeshTest, RiseOnAFlatGridIsAMonotoneBumpInsideTheRegion) {
  auto sheet = MakeGridSheet(kGrid);
  const double radius = 6.0;
  CKNeighbour region;
  region.SetMesh(sheet);
  region.SetStartPointId(static_cast<int>(GridId(8, 8)));
  region.SetRaidus(radius);
  ASSERT_TRUE(region.Run());
  CKNeighbour handles;
  handles.SetMesh(sheet);
  handles.SetStartPointId(static_cast<int>(GridId(8, 8)));
  handles.SetRaidus(radius / 3);
  ASSERT_TRUE(handles.Run());

  auto before = CopyPoints(sheet);
  const CVector3d disp(0, 0, 0.7);
  CDeformMesh deformer;
  deformer.SetPolyData(sheet);
  ASSERT_TRUE(deformer.Deform(handles.GetTraveledPtIds(), region.GetTraveledCellIds(), radius, disp));
  ExpectSoundDeformation(sheet, before, handles.GetTraveledPtIds(), region.GetTraveledCellIds(), disp);

  // Points move only upwards, never above the handles.
  for (vtkIdType i = 0; i < sheet->GetNumberOfPoints(); ++i) {
    double p[3], q[3];
    sheet->GetPoint(i, p);
    before->GetPoint(i, q);
    EXPECT_EQ(p[0], q[0]);
    EXPECT_EQ(p[1], q[1]);
    EXPECT_GE(p[2], 0.0);
    EXPECT_LE(p[2], 0.7 + 1e-12);
  }
  // Along every ray from the centre the height falls monotonically to 0 at
  // the region's rim; the region's points strictly inside it are raised.
  const std::set<vtkIdType> regionPoints = PointsOf(sheet, region.GetTraveledCellIds());
  const int rays[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  for (const auto& ray : rays) {
    double last = sheet->GetPoint(GridId(8, 8))[2];
    EXPECT_DOUBLE_EQ(last, 0.7);
    bool sawRim = false;
    for (int s = 1; s <= 8; ++s) {
      const int i = 8 + s * ray[0], j = 8 + s * ray[1];
      if (i < 0 || j < 0 || i > kGrid || j > kGrid) break;
      const double z = sheet->GetPoint(GridId(i, j))[2];
      EXPECT_LE(z, last + 1e-12) << "ray (" << ray[0] << ", " << ray[1] << ") step " << s;
      // Exactly 0, not merely small: the sheet lies at z = 0 and rim points must not move at all.
      if (z == 0.0) sawRim = true;
      last = z;
    }
    EXPECT_TRUE(sawRim) << "ray (" << ray[0] << ", " << ray[1] << ") never reached the rim";
  }
  int raised = 0;
  for (const vtkIdType id : regionPoints) raised += sheet->GetPoint(id)[2] > 0.0;
  // Rules out a result in which only the handles rose and the points between them and the rim
  // stayed flat.
  EXPECT_GT(raised, static_cast<int>(handles.GetTraveledPtIds()->GetNumberOfIds()));
}

struct JawStroke {
  const char* name;
  vtkIdType start;
  double radius;
  double scale;          // displacement = N * scale
  bool handlesFromRing;  // the smoothing brush: the start and its first ring
};

TEST(DeformMeshTest, BrushStepsOnTheJawKeepTheQualityBar) {
  const JawStroke strokes[] = {
      {"rise, largest brush, full strength", 5000, 2.2, 110.0 / 150.0, false},
      {"drop, default brush", 12000, 1.2, -0.5, false},
      {"rise, smallest brush", 20000, 0.2, 1.0 / 15.0, false},
      {"smooth", 7000, 1.2, -0.025, true},
  };
  // One jaw serves all strokes: each works on the surface the one before it left, so the walk, the
  // normal and the copy of the points are taken anew each time.
  auto jaw = DoubleJaw();
  for (const auto& s : strokes) {
    SCOPED_TRACE(s.name);
    CKNeighbour region;
    region.SetMesh(jaw);
    region.SetStartPointId(static_cast<int>(s.start));
    region.SetRaidus(s.radius);
    ASSERT_TRUE(region.Run());
    const CVector3d n(region.m_Normal);
    ASSERT_NEAR(n.Length(), 1.0, 1e-12);
    vtkNew<vtkIdList> handles;
    if (s.handlesFromRing) {
      handles->InsertNextId(s.start);
      for (const vtkIdType c : CellsAround(jaw, {s.start})) {
        vtkIdType npts;
        const vtkIdType* pts;
        jaw->GetCellPoints(c, npts, pts);
        // Neighbours are shared between triangles and the start belongs to all of them, so an id
        // is added only if it is new.
        for (vtkIdType k = 0; k < npts; ++k) handles->InsertUniqueId(pts[k]);
      }
    } else {
      CKNeighbour inner;
      inner.SetMesh(jaw);
      inner.SetStartPointId(static_cast<int>(s.start));
      inner.SetRaidus(s.radius / 3);
      ASSERT_TRUE(inner.Run());
      handles->DeepCopy(inner.GetTraveledPtIds());
    }
    const CVector3d disp = n * s.scale;
    auto before = CopyPoints(jaw);
    CDeformMesh deformer;
    deformer.SetPolyData(jaw);
    ASSERT_TRUE(deformer.Deform(handles, region.GetTraveledCellIds(), s.radius, disp));
    ExpectSoundDeformation(jaw, before, handles, region.GetTraveledCellIds(), disp);
  }
}

TEST(DeformMeshTest, AMoveThatWouldTurnTrianglesOverLeavesTheMeshUnchanged) {
  auto sheet = MakeGridSheet(kGrid);
  CKNeighbour region;
  region.SetMesh(sheet);
  region.SetStartPointId(static_cast<int>(GridId(8, 8)));
  region.SetRaidus(2.0);
  ASSERT_TRUE(region.Run());
  vtkNew<vtkIdList> handles;
  handles->InsertNextId(GridId(8, 8));
  auto before = CopyPoints(sheet);
  CDeformMesh deformer;
  deformer.SetPolyData(sheet);
  // Sideways past the region's rim.
  EXPECT_FALSE(deformer.Deform(handles, region.GetTraveledCellIds(), 2.0, CVector3d(5, 0, 0)));
  // The comparison is exact, so a move that is tried and then undone has to restore the old
  // coordinates, not recompute them.
  for (vtkIdType i = 0; i < sheet->GetNumberOfPoints(); ++i)
    EXPECT_EQ(CVector3d(sheet->GetPoint(i)), CVector3d(before->GetPoint(i)));
  // Nothing to move.
  vtkNew<vtkIdList> none;
  EXPECT_FALSE(deformer.Deform(none, region.GetTraveledCellIds(), 2.0, CVector3d(0, 0, 1)));
  EXPECT_FALSE(deformer.Deform(handles, none, 2.0, CVector3d(0, 0, 1)));
}

}  // namespace
