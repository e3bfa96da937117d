/*
 * Checks one tooth with its meshes, frame, actors and derived data, using synthetic crowns whose
 * width, height and axes are known exactly. Most tests fill a tooth with crown, solid, gum line
 * and frame, ask for a derived result and compare it with the known shape, often in a tilted pose
 * so that world and tooth axes cannot be mixed up unnoticed. Several results are made on first
 * request and then kept, so the order of setters and getters matters: tests change the input
 * afterwards to show which results follow it. The rest cover the fit of a standard tooth, axis
 * signs and colours.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkFeatureEdges.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkLookupTable.h>
#include <vtkMatrix4x4.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/CoordinateSystem.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CTransformAssistant.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/VectorExpect.h"

using molvra::test::CrownShape;
using molvra::test::MakeSyntheticTooth;
using molvra::test::SyntheticTooth;
using molvra::test::ToothPose;

namespace {

using molvra::test::ExpectNear;

// Maps p through the matrix of the actor. The fourth coordinate is 1 so that the translation
// counts; it can be dropped afterwards because a rotation with translation leaves it at 1.
CVector3d ActorPoint(vtkActor* actor, const CVector3d& p) {
  double in[4] = {p[0], p[1], p[2], 1};
  double out[4];
  actor->GetMatrix()->MultiplyPoint(in, out);
  return CVector3d(out[0], out[1], out[2]);
}

// A tooth holding the synthetic crown (and solid and boundary) with its frame.
std::unique_ptr<ToothObject> ToothOf(const SyntheticTooth& s, ToothID id = 3,
                                     vtkSmartPointer<vtkTransform> jaw = vtkSmartPointer<vtkTransform>::New()) {
  auto tooth = std::make_unique<ToothObject>(id, jaw);
  tooth->SetCrownPolyData(s.crown);
  tooth->SetToothPolyData(s.solid);
  tooth->SetBoundaryLine(s.boundary);
  tooth->GetCoordinateSystem()->SetFrame(s.origin, s.axis1, s.axis2, s.axis3);
  return tooth;
}

// A rotation about an oblique axis plus a shift. No tooth axis lines up with a world axis, so code
// that measures along world axes gives wrong numbers.
ToothPose TiltedPose() {
  ToothPose pose;
  pose.rotation = Eigen::AngleAxisd(0.5, Eigen::Vector3d(0.3, -0.2, 1).normalized()).toRotationMatrix();
  pose.translation = Eigen::Vector3d(12, -30, 4);
  return pose;
}

}  // namespace

TEST(ToothObjectTest, NewToothLooksAsSet) {
  ToothObject tooth(4, vtkSmartPointer<vtkTransform>::New());
  EXPECT_FALSE(tooth.GetToothActor()->GetVisibility());
  EXPECT_TRUE(tooth.GetSubWinToothActor()->GetVisibility());
  EXPECT_FALSE(tooth.GetBoundaryLineActor()->GetVisibility());
  EXPECT_EQ(tooth.GetBoundaryLineActor()->GetProperty()->GetLineWidth(), 4.f);
  double c[3];
  tooth.GetToothActor()->GetProperty()->GetColor(c);
  EXPECT_NEAR(c[0], 254 / 255.0, 1e-12);
  EXPECT_NEAR(c[2], 248 / 255.0, 1e-12);
  EXPECT_EQ(tooth.GetToothActor()->GetProperty()->GetSpecularPower(), 16);
  vtkLookupTable* table = tooth.GetLookupTable();
  ASSERT_EQ(table->GetNumberOfTableValues(), 4);
  double rgba[4];
  table->GetTableValue(0, rgba);
  // The table stores colours as bytes, and 89 / 255 is a whole byte value, so it comes back
  // without rounding and the tight tolerance holds.
  EXPECT_NEAR(rgba[1], 89 / 255.0, 1e-12);
  table->GetTableValue(2, rgba);
  EXPECT_NEAR(rgba[1], 178 / 255.0, 1e-12);
  EXPECT_EQ(tooth.GetToothType(), 0);
  EXPECT_DOUBLE_EQ(tooth.GetToothWidth(), 0.0);
}

TEST(ToothObjectTest, ActorsFollowLaterFrameAndJawTransformChanges) {
  auto jaw = vtkSmartPointer<vtkTransform>::New();
  jaw->PostMultiply();
  ToothObject tooth(4, jaw);
  // Both transforms are changed after the tooth was built, so the actors must stay connected to
  // them and not hold a matrix copied in the constructor.
  jaw->Translate(0, 0, 5);
  tooth.GetCoordinateSystem()->GetTransform()->RotateZ(90);
  // Frame first, then jaw: (1,0,0) -> (0,1,0) -> (0,1,5).
  ExpectNear(ActorPoint(tooth.GetToothActor(), {1, 0, 0}), {0, 1, 5}, 1e-12);
  ExpectNear(ActorPoint(tooth.GetSubWinToothActor(), {1, 0, 0}), {0, 1, 5}, 1e-12);
}

TEST(ToothObjectTest, WidthAlongTheFirstAxisIsComputedOnce) {
  const SyntheticTooth s = MakeSyntheticTooth(CrownShape(), 8, TiltedPose());
  auto tooth = ToothOf(s);
  // The width has to be asked for before the contact points, because measuring it is what fills
  // them in.
  EXPECT_NEAR(tooth->GetToothWidth(), s.width, 1e-9);
  CVector3d first, second;
  tooth->GetContactPoints(first, second);
  // The contacts lie half a width to either side of the origin along the first axis, the first one
  // on the negative side.
  ExpectNear(first, s.origin - s.axis1 * (s.width / 2), 1e-9);
  ExpectNear(second, s.origin + s.axis1 * (s.width / 2), 1e-9);

  // Cached: a new crown or frame does not change it.
  tooth->SetCrownPolyData(MakeSyntheticTooth(CrownShape{6, 3, 3, 5, 10}, 4).crown);
  tooth->GetCoordinateSystem()->Rotate(30, 0, 0, 1);
  EXPECT_NEAR(tooth->GetToothWidth(), s.width, 1e-9);
}

TEST(ToothObjectTest, EmptyCrownGivesZeroWidthCachesNothingAndContactsAtOrigin) {
  const SyntheticTooth s = MakeSyntheticTooth(CrownShape(), 6, TiltedPose());
  ToothObject tooth(5, vtkSmartPointer<vtkTransform>::New());
  tooth.GetCoordinateSystem()->SetFrame(s.origin, s.axis1, s.axis2, s.axis3);
  // With no crown the measurement gives 0 but still places both contacts at the origin of the
  // frame, unlike a tooth whose width was never asked for, where they are the zero vector.
  EXPECT_DOUBLE_EQ(tooth.GetToothWidth(), 0.0);
  CVector3d first, second;
  tooth.GetContactPoints(first, second);
  ExpectNear(first, s.origin, 0);
  ExpectNear(second, s.origin, 0);
  // Nothing was cached: once the crown arrives the width is measured.
  tooth.SetCrownPolyData(s.crown);
  EXPECT_NEAR(tooth.GetToothWidth(), s.width, 1e-9);
}

TEST(ToothObjectTest, ContactPointsAreZeroBeforeTheWidth) {
  const SyntheticTooth s = MakeSyntheticTooth(CrownShape(), 4, TiltedPose());
  auto tooth = ToothOf(s);
  // Start values other than zero show that the getter writes both arguments even when nothing has
  // been measured.
  CVector3d first(1, 1, 1), second(1, 1, 1);
  tooth->GetContactPoints(first, second);
  EXPECT_EQ(first, CVector3d());
  EXPECT_EQ(second, CVector3d());
}

TEST(ToothObjectTest, BoundaryLoopHas50PointsAnd50LinesClosed) {
  // The loop is resampled to a fixed count, so coarse and fine gum lines must both end up with 50
  // points.
  for (int resolution : {2, 5, 30}) {
    const SyntheticTooth s = MakeSyntheticTooth(CrownShape(), resolution, TiltedPose());
    ToothObject tooth(5, vtkSmartPointer<vtkTransform>::New());
    tooth.SetBoundaryLine(s.boundary);
    vtkPolyData* loop = tooth.GetGumCreationPolyData();
    ASSERT_EQ(loop->GetNumberOfPoints(), 50) << resolution;
    ASSERT_EQ(loop->GetNumberOfLines(), 50) << resolution;
    vtkIdType n;
    const vtkIdType* ids;
    // Cell 49 is the last line, and it runs from point 49 back to point 0. Fifty points need fifty
    // lines to close; an open chain would have 49.
    loop->GetCellPoints(49, n, ids);
    EXPECT_EQ(ids[0], 49);
    EXPECT_EQ(ids[1], 0);
    // The displayed boundary line keeps the points it was given; only the loop for the gum is
    // resampled.
    EXPECT_EQ(tooth.GetBoundaryLinePolyData()->GetNumberOfPoints(), s.boundary->GetNumberOfPoints());
    // The samples lie on the gum line: the plane z = 0 of the tooth frame.
    for (vtkIdType i = 0; i < 50; ++i)
      EXPECT_NEAR((CVector3d(loop->GetPoint(i)) - s.origin).DotVector(s.axis3), 0.0, 1e-5);
  }
}

TEST(ToothObjectTest, ToothMeshKeepsItsPointsAndGetsNormals) {
  const SyntheticTooth s = MakeSyntheticTooth(CrownShape(), 6);
  auto tooth = ToothOf(s);
  // Computing normals can split points along sharp edges, which raises the point count and opens
  // the mesh. An equal count here and no boundary edges below rule that out.
  EXPECT_EQ(tooth->GetToothPolyData()->GetNumberOfPoints(), s.solid->GetNumberOfPoints());
  EXPECT_NE(tooth->GetToothPolyData()->GetPointData()->GetNormals(), nullptr);
  EXPECT_EQ(molvra::test::CountBoundaryEdges(tooth->GetToothPolyData()), 0);
}

TEST(ToothObjectTest, DecimatedMeshIsMadeOnceAndKept) {
  const SyntheticTooth s = MakeSyntheticTooth(CrownShape(), 12);
  auto tooth = ToothOf(s);
  auto decimated = tooth->GetDecimatedToothPolyData();
  EXPECT_GT(decimated->GetNumberOfCells(), 0);
  EXPECT_LT(decimated->GetNumberOfCells(), s.solid->GetNumberOfCells() / 5);
  tooth->SetToothPolyData(MakeSyntheticTooth(CrownShape(), 3).solid);
  // Compares pointers, not sizes: the same object is returned although the tooth mesh has been
  // replaced, so the decimated mesh does not describe the new one.
  EXPECT_EQ(tooth->GetDecimatedToothPolyData(), decimated);
}

TEST(ToothObjectTest, ReducedMeshFollowsTheToothMeshAndTheDecimatedOneIsACopyOfTheFirst) {
  ToothObject tooth(3, vtkSmartPointer<vtkTransform>::New());
  tooth.SetToothPolyData(MakeSyntheticTooth(CrownShape(), 12).solid);
  const SyntheticTooth second = MakeSyntheticTooth(CrownShape(), 9);
  tooth.SetToothPolyData(second.solid);  // before the first reduction is done
  auto reduced = tooth.GetReducedToothPolyData();
  // The target is a tenth of the cells of the second mesh, give or take two. The first mesh has a
  // finer resolution, so a result left over from it would be too large.
  EXPECT_NEAR(reduced->GetNumberOfCells(), second.solid->GetNumberOfCells() / 10, 2);

  auto decimated = tooth.GetDecimatedToothPolyData();
  // Two separate objects with equal content, so the decimated mesh can be kept while the reduced
  // one is replaced.
  EXPECT_NE(decimated, reduced);
  EXPECT_EQ(decimated->GetNumberOfCells(), reduced->GetNumberOfCells());
  EXPECT_EQ(decimated->GetNumberOfPoints(), reduced->GetNumberOfPoints());

  const SyntheticTooth third = MakeSyntheticTooth(CrownShape(), 6);
  tooth.SetToothPolyData(third.solid);
  // The third mesh renews the reduced result, while the decimated one stays the object made from
  // the second mesh.
  EXPECT_NEAR(tooth.GetReducedToothPolyData()->GetNumberOfCells(), third.solid->GetNumberOfCells() / 10, 2);
  EXPECT_EQ(tooth.GetDecimatedToothPolyData(), decimated);
}

TEST(ToothObjectTest, PrintModelKeepsTheCrownSideAndIsClosed) {
  const SyntheticTooth s = MakeSyntheticTooth(CrownShape(), 10, TiltedPose());
  auto tooth = ToothOf(s);
  tooth->PreparePrintModelData();
  vtkPolyData* print = tooth->GetPrintModelPolyData();
  ASSERT_GT(print->GetNumberOfPoints(), 10);
  EXPECT_EQ(molvra::test::CountBoundaryEdges(print), 0);
  // Start values far outside the size of a tooth, so the first point replaces both.
  double lowest = 1e9, highest = -1e9;
  for (vtkIdType i = 0; i < print->GetNumberOfPoints(); ++i) {
    // Height above the gum line, measured along the long axis of the tooth. Bounds in world axes
    // would be of no use here because the tooth is tilted.
    const double h = (CVector3d(print->GetPoint(i)) - s.origin).DotVector(s.axis3);
    lowest = std::min(lowest, h);
    highest = std::max(highest, h);
  }
  // Cut one unit below the gum line, on the root side; the crown top is kept.
  EXPECT_NEAR(lowest, -1.0, 1e-6);
  EXPECT_NEAR(highest, CrownShape().height, 1e-9);

  // Made once: a second call with another tooth mesh changes nothing.
  const vtkIdType points = print->GetNumberOfPoints();
  // The replacement mesh is much coarser, so a print model built again from it would be expected
  // to show a different point count.
  tooth->SetToothPolyData(MakeSyntheticTooth(CrownShape(), 4).solid);
  tooth->PreparePrintModelData();
  EXPECT_EQ(tooth->GetPrintModelPolyData()->GetNumberOfPoints(), points);
}

namespace {

// A closed prism from z -6 to 4 whose outline crosses itself once (two
// neighbouring points swapped), as a root wall folded near the neck gives;
// its gum line is the outline at z 0, so the cut at z -1 crosses it too.
struct FoldedTooth {
  vtkSmartPointer<vtkPolyData> solid = vtkSmartPointer<vtkPolyData>::New();
  vtkSmartPointer<vtkPolyData> boundary = vtkSmartPointer<vtkPolyData>::New();
};

// Builds three rings of 24 points at z -6, 0 and 4, joins neighbouring rings with two triangles
// per side, and closes the ends with fans around a centre point. Point k of a level has the id
// level * 24 + k, and the faces rely on that order of insertion.
FoldedTooth MakeFoldedTooth() {
  constexpr int kRing = 24;
  const double heights[] = {-6.0, 0.0, 4.0};
  std::vector<CVector3d> outline;
  for (int k = 0; k < kRing; ++k)
    outline.emplace_back(3 * std::cos(2 * M_PI * k / kRing), 2 * std::sin(2 * M_PI * k / kRing), 0.0);
  // The outline now runs 4, 6, 5, 7, so its segments 4 to 6 and 5 to 7 cross. Every ring is made
  // from this outline, so the crossing goes through the full height.
  std::swap(outline[5], outline[6]);
  FoldedTooth t;
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (double z : heights)
    for (const CVector3d& p : outline) points->InsertNextPoint(p[0], p[1], z);
  for (int level = 0; level + 1 < 3; ++level)
    for (int k = 0; k < kRing; ++k) {
      // The modulo joins the last point of a ring to its first. For level 1 and k 23, a is 47 and
      // b is 24, giving the triangles 47, 24, 48 and 47, 48, 71.
      const vtkIdType a = level * kRing + k, b = level * kRing + (k + 1) % kRing;
      const vtkIdType quad[2][3] = {{a, b, b + kRing}, {a, b + kRing, a + kRing}};
      for (const auto& face : quad) polys->InsertNextCell(3, face);
    }
  // The rings take the ids 0 to 71, so these centres become 72 and 73. The ring ids above do not
  // shift because the centres are added last.
  const vtkIdType top = points->InsertNextPoint(0, 0, 4), bottom = points->InsertNextPoint(0, 0, -6);
  for (int k = 0; k < kRing; ++k) {
    const vtkIdType up[3] = {top, 2 * kRing + k, 2 * kRing + (k + 1) % kRing};
    // The order is reversed against the upper cap so that the lower one faces down and the
    // triangles keep a consistent orientation.
    const vtkIdType down[3] = {bottom, (k + 1) % kRing, k};
    polys->InsertNextCell(3, up);
    polys->InsertNextCell(3, down);
  }
  t.solid->SetPoints(points);
  t.solid->SetPolys(polys);
  auto line = vtkSmartPointer<vtkPoints>::New();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  // The cell is announced with 25 points, and exactly that many must be inserted after it or the
  // cell array is left inconsistent.
  lines->InsertNextCell(kRing + 1);
  // The start point is added again as a point of its own at the end, so the line closes by
  // position and not by a shared id.
  for (int k = 0; k <= kRing; ++k) lines->InsertCellPoint(line->InsertNextPoint(outline[k % kRing].Data()));
  t.boundary->SetPoints(line);
  t.boundary->SetLines(lines);
  return t;
}

}  // namespace

TEST(ToothObjectTest, PrintModelIsClosedWhereItsCutCrossesItself) {
  const FoldedTooth folded = MakeFoldedTooth();
  ToothObject tooth(3, vtkSmartPointer<vtkTransform>::New());
  tooth.SetCrownPolyData(folded.solid);
  tooth.SetToothPolyData(folded.solid);
  tooth.SetBoundaryLine(folded.boundary);
  // The frame equals the world axes, so heights in the tooth frame can be read directly as z
  // values in the bounds.
  tooth.GetCoordinateSystem()->SetFrame(CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(0, 0, 1));
  tooth.PreparePrintModelData();
  vtkPolyData* print = tooth.GetPrintModelPolyData();
  ASSERT_GT(print->GetNumberOfPoints(), 10);
  vtkNew<vtkFeatureEdges> edges;
  edges->SetInputData(print);
  edges->BoundaryEdgesOn();
  // Non-manifold edges are counted as well, since filling a cut that crosses itself can leave an
  // edge used by more than two triangles, which a search for open edges would miss.
  edges->NonManifoldEdgesOn();
  // Sharp edges are normal on this prism and must not be counted, and this filter reports them
  // unless it is told not to.
  edges->FeatureEdgesOff();
  edges->ManifoldEdgesOff();
  edges->Update();
  EXPECT_EQ(edges->GetOutput()->GetNumberOfCells(), 0) << "open or shared edges left at the cut";
  double bounds[6];
  print->GetBounds(bounds);
  EXPECT_NEAR(bounds[4], -1.0, 1e-9);  // cut one unit below the gum line
  EXPECT_NEAR(bounds[5], 4.0, 1e-9);
}

TEST(ToothObjectTest, PrintModelNormalPointsToTheCrownWhateverTheFittedSign) {
  // Upper-jaw tooth: the long axis points to -z.
  ToothPose pose;
  // A half turn about x sends a tooth height h to z = -h. The crown top therefore lies at minus
  // the height, and the cut, one unit to the root side, lies at z 1.
  pose.rotation = Eigen::AngleAxisd(3.14159265358979, Eigen::Vector3d::UnitX()).toRotationMatrix();
  const SyntheticTooth s = MakeSyntheticTooth(CrownShape(), 8, pose);
  auto tooth = ToothOf(s);
  tooth->PreparePrintModelData();
  vtkPolyData* print = tooth->GetPrintModelPolyData();
  double bounds[6];
  print->GetBounds(bounds);
  EXPECT_NEAR(bounds[4], -CrownShape().height, 1e-6);
  EXPECT_NEAR(bounds[5], 1.0, 1e-6);
}

TEST(ToothObjectTest, FitStandardToothMapsTheStandardFAPointOntoTheTooth) {
  // The standard tooth in its own frame; the patient's crown is a scaled,
  // rotated and moved copy, so the true place of each standard point is known.
  // A scaled copy in the standard's orientation is matched exactly; a rotated
  // one keeps a residue, because the box scaling runs in the tooth frame
  // before the rigid registration (stated tolerances, on an 8.8 mm crown).
  struct Case {
    double angle;  // radians
    double faTolerance, faUpTolerance;
  };
  const Case cases[] = {{0.0, 1e-3, 1e-3}, {0.2, 0.2, 0.35}};
  for (const Case& c : cases) {
    const CrownShape shape;
    const SyntheticTooth standard = MakeSyntheticTooth(shape, 8);
    ToothPose pose;
    // The factors differ per axis, so a single uniform scale could not bring the standard crown
    // onto this one.
    pose.scale = Eigen::Vector3d(1.1, 0.88, 1.05);
    pose.rotation = Eigen::AngleAxisd(c.angle, Eigen::Vector3d(0.2, 1, 0.4).normalized()).toRotationMatrix();
    pose.translation = Eigen::Vector3d(-14, 22, 3);
    // The crown has twice the resolution of the standard mesh, so the fit cannot rely on matching
    // points one to one.
    const SyntheticTooth crown = MakeSyntheticTooth(shape, 16, pose);

    auto tooth = ToothOf(crown, 10);
    tooth->SetStandardToothPolyData(standard.crown);
    ToothFeatureObject* record = tooth->GetToothFeatureObject();
    // These points are given in the frame of the standard mesh. The fit replaces them with their
    // places on the patient's tooth, so they must be set before it runs.
    record->SetReferencePoint(standard.faPoint);
    record->SetStandardFAUpPoint(standard.faUpPoint);
    record->SetStandardRootPoint(standard.rootApex);
    record->SetToothEdgeMiddlePoint({1, 2, 3});
    tooth->FitStandardTooth();

    EXPECT_LT((record->GetReferencePoint() - crown.faPoint).Length(), c.faTolerance) << c.angle;
    EXPECT_LT((record->GetStandardFAUpPoint() - crown.faUpPoint).Length(), c.faUpTolerance) << c.angle;
    CoordinateSystem* cs = tooth->GetCoordinateSystem();
    // The expected root is not the fitted root point itself: it lies on the long axis, below the
    // origin by the depth that the record derives from its fitted points.
    const CVector3d expectedRoot = crown.origin - crown.axis3 * record->GetStandardRootDepth();
    ExpectNear(cs->GetPoint(3), expectedRoot, 1e-9);
    // The edge middle point is copied into the frame as it was set; the fit does not move it.
    EXPECT_EQ(cs->GetPoint(2), CVector3d(1, 2, 3));
  }
}

TEST(ToothObjectTest, FitStandardToothWithoutMeshesChangesNothing) {
  ToothObject tooth(10, vtkSmartPointer<vtkTransform>::New());
  tooth.GetToothFeatureObject()->SetReferencePoint({1, 1, 1});
  // With neither a standard mesh nor a crown the call returns without touching the record, so the
  // reference point is still the one set above.
  tooth.FitStandardTooth();
  EXPECT_EQ(tooth.GetToothFeatureObject()->GetReferencePoint(), CVector3d(1, 1, 1));
}

TEST(ToothObjectTest, FirstAxisIsNegatedInQuadrantsTwoAndFour) {
  struct Case {
    ToothID id;
    double sign;
  };
  // The ids are the first and last of each group of eight, where a wrong limit would show: 8 keeps
  // the sign and 9 turns it.
  const Case cases[] = {{1, 1}, {8, 1}, {9, -1}, {16, -1}, {17, 1}, {24, 1}, {25, -1}, {32, -1}};
  for (const Case& c : cases) {
    ToothObject tooth(c.id, vtkSmartPointer<vtkTransform>::New());
    tooth.GetCoordinateSystem()->SetFrame({}, {0.6, 0.8, 0}, {0, 0, 1}, {1, 0, 0});
    CVector3d axis;
    tooth.GetFirstAxis(axis);
    // Multiplying by 1 or -1 does not round, so the axes can be compared exactly.
    EXPECT_EQ(axis, CVector3d(0.6, 0.8, 0) * c.sign) << c.id;
  }
}

TEST(ToothObjectTest, ColourRules) {
  ToothObject tooth(4, vtkSmartPointer<vtkTransform>::New());
  double c[3], rgba[4];
  tooth.SetLockState(true);
  tooth.UpdateColor();
  tooth.GetToothActor()->GetProperty()->GetColor(c);
  EXPECT_NEAR(c[0], 200 / 255.0, 1e-12);
  // Entry 3 of the lookup table follows the colour of the tooth, so both have to change together.
  tooth.GetLookupTable()->GetTableValue(3, rgba);
  EXPECT_NEAR(rgba[0], 200 / 255.0, 1e-12);

  // A locked implant keeps whatever colour it has.
  tooth.SetColor(0.1, 0.2, 0.3, 0.5);
  // The type is set after the colour, so the update that follows meets a tooth that is both locked
  // and an implant.
  tooth.SetToothType(TOOTH_TYPE_IMPLANT);
  tooth.UpdateColor();
  tooth.GetToothActor()->GetProperty()->GetColor(c);
  EXPECT_DOUBLE_EQ(c[0], 0.1);
  EXPECT_DOUBLE_EQ(tooth.GetToothActor()->GetProperty()->GetOpacity(), 0.5);
  tooth.GetLookupTable()->GetTableValue(3, rgba);
  // 0.3 * 255 is 76.5, which no byte can hold, so the table returns a neighbouring value and the
  // tolerance is one byte step.
  EXPECT_NEAR(rgba[2], 0.3, 1.0 / 255);
  // The opacity of 0.5 reaches the actor only; the table entry stays fully opaque.
  EXPECT_DOUBLE_EQ(rgba[3], 1.0);
}
