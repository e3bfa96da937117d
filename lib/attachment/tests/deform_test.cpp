// Fitting the deformable kind's underside to the tooth, and the reader of
// its deform points.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkThinPlateSplineTransform.h>

#include "attachment/AttachmentDeformFile.h"
#include "attachment/AttatchmentList.h"
#include "attachment/tests/AttachmentFixture.h"
#include "korvel/CTransformAssistant.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"

namespace fs = std::filesystem;
using attachment_test::AttachmentTest;

namespace {

// A line with fewer than three fields is dropped and counted in the return value, the blank line
// included, so "1,2" and the empty line after it give 2. Fields past the third are ignored. A
// field that holds no finite number reads as 0 and its line still counts as a point.
TEST(DeformPointFile, ReadsThreeFieldsAndSkipsShortLines) {
  struct Case {
    const char* text;
    std::vector<std::array<double, 3>> points;
    int skipped;
  };
  const Case cases[] = {
      {"1,2,3\n4.5,-5,6e-1\n", {{1, 2, 3}, {4.5, -5, 0.6}}, 0},
      {"1,2\n\n7,8,9,10\r\n", {{7, 8, 9}}, 2},
      {"x,2,3\n1,,3", {{0, 2, 3}, {1, 0, 3}}, 0},
      {"nan,inf,1e999\n", {{0, 0, 0}}, 0},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    std::vector<std::array<double, 3>> points;
    EXPECT_EQ(ReadDeformPoints(in, points), c.skipped) << c.text;
    EXPECT_EQ(points, c.points) << c.text;
  }
  // More lines than the cap allows: the reader keeps the first kMaxDeformPoints and drops the
  // rest. The check needs the cap to be at most 1500.
  std::string many;
  for (int i = 0; i < 1500; ++i) many += "1,1,1\n";
  std::istringstream in(many);
  std::vector<std::array<double, 3>> points;
  ReadDeformPoints(in, points);
  EXPECT_EQ(points.size(), static_cast<std::size_t>(kMaxDeformPoints));
}

// An "f1" on tooth 8 placed half a millimetre off the surface at the FA
// point, with deform points that are vertices of its shape.
class AttachmentDeformTest : public AttachmentTest {
 protected:
  static constexpr ToothID kTooth = 8;

  // The print model has to be prepared before a fit, because the expected positions are searched
  // among its vertices.
  void SetUp() override {
    AttachmentTest::SetUp();
    Tooth(kTooth)->PreparePrintModelData();
    ASSERT_GT(Tooth(kTooth)->GetPrintModelPolyData()->GetNumberOfPoints(), 10);
    shape = block->Getm_AttatchmentRepositoryPtr()->GetShapeByIndex(
        block->Getm_AttatchmentRepositoryPtr()->FindIndexByName("f1"));
    ASSERT_NE(shape, nullptr);
    folder = cache + "/deform/";
    fs::create_directories(folder);

    a.SetName("f1");
    a.SetPolyData(shape);
    a.SetToothObject(Tooth(kTooth));
    a.SetDeformable(true);
    const CVector3d n = VertexNormal(kTooth, FAPoint(kTooth));
    // x is square to the normal and y = n × x completes a right-handed frame, so the shape's z
    // points out of the tooth and its underside faces the surface.
    CVector3d x = CVector3d(1, 0, 0).CrossVector(n).UnitVector();
    const CVector3d y = n.CrossVector(x);
    placement = CTransformAssistant::CreatePoseTransfrom(CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0),
                                                         FAPoint(kTooth) + n * 0.5, x, y);
    a.SetPlacementTransform(placement);
    // With PostMultiply the parts act in the order they are added: edit in the shape's frame,
    // placement into the tooth's frame, then the tooth into the world. The default order would
    // reverse them.
    auto user = vtkSmartPointer<vtkTransform>::New();
    user->PostMultiply();
    user->Concatenate(a.GetEditTransform());
    user->Concatenate(placement);
    user->Concatenate(ToothTransform(kTooth));
    user->Update();
    a.GetActor()->SetUserTransform(user);
  }

  // Shape vertices by index: two at the base, their partners at the top and
  // one half way up (the loft's rings hold 32 points each).
  std::vector<vtkIdType> Landmarks(int count) const {
    // The order matters: entries 0 and 1 are underside points and entries 2 and 3 their partners,
    // so vertex 0 goes with 320 and 8 with 328. The count may be at most 8.
    const std::vector<vtkIdType> all = {0, 8, 10 * 32 + 0, 10 * 32 + 8, 5 * 32 + 16, 16, 24, 10 * 32 + 16};
    return std::vector<vtkIdType>(all.begin(), all.begin() + count);
  }

  void WriteDeformFile(const std::vector<vtkIdType>& ids, const std::string& extra = "") {
    std::ofstream out(folder + "f1DeformPt.txt");
    // 17 significant digits bring each double back unchanged, so the points read in still coincide
    // with vertices of the shape.
    out << std::setprecision(17) << extra;
    for (vtkIdType id : ids) {
      const double* p = shape->GetPoint(id);
      out << p[0] << "," << p[1] << "," << p[2] << "\n";
    }
  }

  // The nearest print-model vertex of a shape-frame point, back in the
  // shape frame: where the fit must carry an underside point.
  CVector3d NearestOnPrintModel(const CVector3d& q) const {
    // The search runs in the tooth's frame, where the print model's vertices lie. Of equally near
    // vertices the one with the lowest index wins.
    vtkPolyData* print = Tooth(kTooth)->GetPrintModelPolyData();
    double w[3] = {q[0], q[1], q[2]};
    placement->TransformPoint(w, w);
    double best = 1e300;
    CVector3d nearest;
    for (vtkIdType i = 0; i < print->GetNumberOfPoints(); ++i) {
      const CVector3d v(print->GetPoint(i));
      const double d = (v - CVector3d(w)).Length();
      if (d < best) best = d, nearest = v;
    }
    // The matrix is copied before it is inverted; inverting the placement itself would move the
    // attachment that uses it.
    vtkNew<vtkTransform> back;
    back->SetMatrix(placement->GetMatrix());
    back->Inverse();
    double s[3] = {nearest[0], nearest[1], nearest[2]};
    back->TransformPoint(s, s);
    return CVector3d(s);
  }

  // The fitted vertex, against PristinePoint's unfitted one from the repository's mesh. The
  // comparisons depend on the fit leaving that mesh alone.
  CVector3d ShapePoint(vtkIdType id) const { return CVector3d(a.GetPolyData()->GetPoint(id)); }
  CVector3d PristinePoint(vtkIdType id) const { return CVector3d(shape->GetPoint(id)); }

  vtkPolyData* shape = nullptr;
  std::string folder;
  // Held by the fixture and not added to the block, so the tests call the loading and the fit
  // directly.
  AttachmentObject a;
  vtkSmartPointer<vtkTransform> placement;
};

// Four points are too few for a fit, and then the 0.2 sink is left out as well: every vertex stays
// exactly where it was.
TEST_F(AttachmentDeformTest, FourPointsChangeNothing) {
  WriteDeformFile(Landmarks(4));
  a.LoadDeformPoints(folder);
  ASSERT_EQ(a.GetDeformPoints().size(), 4u);
  a.DeformToTooth(nullptr);
  for (vtkIdType j = 0; j < shape->GetNumberOfPoints(); ++j) EXPECT_EQ(ShapePoint(j), PristinePoint(j)) << j;
}

TEST_F(AttachmentDeformTest, FivePointsPullTheUndersideOntoThePrintModelAndSinkTheShape) {
  const std::vector<vtkIdType> ids = Landmarks(5);
  WriteDeformFile(ids, "1,2\n");  // a short line first: skipped
  a.LoadDeformPoints(folder);
  ASSERT_EQ(a.GetDeformPoints().size(), 5u);
  a.DeformToTooth(nullptr);

  const CVector3d sink(0, 0, 0.2);
  std::vector<CVector3d> targets;
  for (vtkIdType id : ids) targets.push_back(PristinePoint(id));
  // Each underside point goes to its nearest print-model vertex and its partner moves by the same
  // shift, which keeps the height between them. A base point going from z 0 to -0.5 takes a
  // partner at z 1 to 0.5. The partner comes first, because the shift is measured from the old
  // targets[i]. The fifth point keeps its place.
  for (int i = 0; i < 2; ++i) {
    const CVector3d pulled = NearestOnPrintModel(PristinePoint(ids[i]));
    targets[i + 2] = targets[i + 2] + (pulled - targets[i]);
    targets[i] = pulled;
  }
  for (int i = 0; i < 5; ++i)
    EXPECT_LT((ShapePoint(ids[i]) + sink - targets[i]).Length(), 1e-6) << "deform point " << i;

  // Every point: the spline through these landmarks, 0.2 lower.
  vtkNew<vtkPoints> source, target;
  for (int i = 0; i < 5; ++i) {
    source->InsertNextPoint(PristinePoint(ids[i]).Data());
    target->InsertNextPoint(targets[i].Data());
  }
  // The expected surface is worked out here independently of the attachment. R is the basis for
  // points in space, and it must match the one used by the fit or the vertices between the
  // landmarks would differ.
  vtkNew<vtkThinPlateSplineTransform> spline;
  spline->SetSourceLandmarks(source);
  spline->SetTargetLandmarks(target);
  spline->SetBasisToR();
  for (vtkIdType j = 0; j < shape->GetNumberOfPoints(); ++j) {
    double t[3];
    spline->TransformPoint(shape->GetPoint(j), t);
    EXPECT_LT((ShapePoint(j) + sink - CVector3d(t)).Length(), 1e-6) << j;
  }

  // A second fit starts from the pristine shape again. If it started from the fitted one, the sink
  // would add up to 0.4.
  std::vector<CVector3d> first;
  for (vtkIdType j = 0; j < shape->GetNumberOfPoints(); ++j) first.push_back(ShapePoint(j));
  a.DeformToTooth(nullptr);
  for (vtkIdType j = 0; j < shape->GetNumberOfPoints(); ++j) EXPECT_EQ(ShapePoint(j), first[j]) << j;
  EXPECT_EQ(molvra::test::CountBoundaryEdges(a.GetPolyData()), 0);
  EXPECT_FALSE(molvra::test::HasSelfIntersections(a.GetPolyData()));
}

TEST_F(AttachmentDeformTest, ShippedPointsGiveASoundSurface) {
  // These points come from the program's own attachments folder. No target positions are computed
  // for them, so the test checks the surface alone: closed, consistently oriented and free of
  // self-crossings.
  a.LoadDeformPoints(MouthObject::GetExePath(true) + "attachments/");
  ASSERT_EQ(a.GetDeformPoints().size(), 8u);
  a.DeformToTooth(nullptr);
  EXPECT_EQ(molvra::test::CountBoundaryEdges(a.GetPolyData()), 0);
  EXPECT_TRUE(molvra::test::IsOrientedManifold(a.GetPolyData()));
  EXPECT_FALSE(molvra::test::HasSelfIntersections(a.GetPolyData()));
}

TEST_F(AttachmentDeformTest, AFitThatWouldCrossItselfLeavesTheShapeSunk) {
  // Both underside points are pulled onto one far vertex: the surface folds.
  vtkPolyData* print = Tooth(kTooth)->GetPrintModelPolyData();
  // With a single vertex left, that vertex is the nearest for every query. It is given in the
  // shape's frame, 6 below the origin, and the placement carries it into the tooth's frame.
  vtkNew<vtkPoints> one;
  double far[3] = {0.3, -0.2, -6.0};
  placement->TransformPoint(far, far);
  one->InsertNextPoint(far);
  print->SetPoints(one);
  // The old cells refer to point indices that no longer exist, so they go together with the
  // points.
  print->SetPolys(vtkNew<vtkCellArray>());
  WriteDeformFile(Landmarks(5));
  a.LoadDeformPoints(folder);
  a.DeformToTooth(nullptr);
  // The rejected spline leaves no trace: each vertex is its pristine position lowered by 0.2,
  // hence the much tighter tolerance than for a fitted shape.
  for (vtkIdType j = 0; j < shape->GetNumberOfPoints(); ++j)
    EXPECT_LT((ShapePoint(j) + CVector3d(0, 0, 0.2) - PristinePoint(j)).Length(), 1e-12) << j;
}

TEST_F(AttachmentDeformTest, MissingFileLeavesNoPoints) {
  // A folder that does not exist gives an empty list and no failure.
  a.LoadDeformPoints(folder + "nothing/");
  EXPECT_TRUE(a.GetDeformPoints().empty());
  AttachmentObject rigid;
  rigid.LoadDeformPoints(folder);  // not deformable: nothing is read
  EXPECT_TRUE(rigid.GetDeformPoints().empty());
}

}  // namespace
