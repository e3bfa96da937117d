// Where an attachment adheres: the position types, the side tests and the
// plane under a footprint.
#include <cmath>
#include <limits>

#include <functional>

#include <vtkActorCollection.h>
#include <vtkDoubleArray.h>
#include <vtkFieldData.h>
#include <vtkMapper.h>
#include <vtkMath.h>
#include <vtkProperty.h>
#include <vtkSphereSource.h>

#include "VtkExtendClass/vtkRANSACPlane.h"
#include "attachment/AttatchmentList.h"
#include "attachment/tests/AttachmentFixture.h"

using attachment_test::AttachmentTest;

namespace {

class AttachmentPlacementTest : public AttachmentTest {
 protected:
  static constexpr ToothID kTooth = 8;

  // An attachment of the kind on the tooth, as the automatic add makes it.
  std::unique_ptr<AttachmentObject> Make(const std::string& kind) {
    auto a = std::make_unique<AttachmentObject>();
    a->SetName(kind);
    AttatchmentList* library = block->Getm_AttatchmentRepositoryPtr();
    a->SetPolyData(library->GetShapeByIndex(library->FindIndexByName(kind)));
    a->SetToothObject(Tooth(kTooth));
    return a;
  }

  CVector3d Point(const std::string& kind, int type) {
    std::unique_ptr<AttachmentObject> a = Make(kind);
    CVector3d p, n;
    EXPECT_TRUE(block->CalAdherePointAndNormal(kTooth, type, a.get(), p, n)) << kind << " " << type;
    EXPECT_NEAR(n.Length(), 1.0, 1e-6);  // single-precision normals
    return p;
  }

  bool IsVertex(const CVector3d& p) const {
    vtkPolyData* mesh = Tooth(kTooth)->GetToothPolyData();
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
      if (CVector3d(mesh->GetPoint(i)) == p) return true;
    return false;
  }

  CVector3d CrownBoxCentre() const {
    double b[6];
    Tooth(kTooth)->GetCrownPolyData()->GetBounds(b);
    return CVector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
  }
};

TEST_F(AttachmentPlacementTest, PositionTypesGiveMeshVertices) {
  for (int type : {-1, 0, 1, 2, 3, 4, 5, 6, 9}) EXPECT_TRUE(IsVertex(Point("a1", type))) << type;
  EXPECT_EQ(Point("a1", 1), Point("a1", 2));
  EXPECT_EQ(Point("a1", 0), Point("a1", 4));
  EXPECT_NE(Point("a1", 1), Point("a1", 3));

  // -1: the vertex nearest to the frame origin.
  vtkPolyData* mesh = Tooth(kTooth)->GetToothPolyData();
  double best = 1e300;
  CVector3d nearest;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    const CVector3d v(mesh->GetPoint(i));
    if (v.Length() < best) best = v.Length(), nearest = v;
  }
  EXPECT_EQ(Point("a1", -1), nearest);
}

// Each position type's point before snapping, from the tooth's FA point,
// axes and feature points and the shape's size, and then the tooth-mesh
// vertex nearest to it.
TEST_F(AttachmentPlacementTest, EachPositionTypeSnapsItsOwnOffsetToTheNearestVertex) {
  ToothObject* tooth = Tooth(kTooth);
  ToothFeatureObject* feature = tooth->GetToothFeatureObject();
  const CVector3d fa = feature->GetFAPoint(), facc = feature->GetToothFACCDirection();
  CVector3d first;
  tooth->GetFirstAxis(first);
  const CVector3d second = tooth->GetCoordinateSystem()->GetAxis2();
  auto nearest = [tooth](const CVector3d& p) {
    vtkPolyData* mesh = tooth->GetToothPolyData();
    CVector3d best(mesh->GetPoint(0));
    for (vtkIdType i = 1; i < mesh->GetNumberOfPoints(); ++i)
      if ((CVector3d(mesh->GetPoint(i)) - p).Length() < (best - p).Length()) best = CVector3d(mesh->GetPoint(i));
    return best;
  };
  for (const std::string kind : {"a1", "f1"}) {
    double b[6];
    Make(kind)->GetPolyData()->GetBounds(b);
    const double w = b[1] - b[0], h = b[3] - b[2];
    const CVector3d base = kind == "f1" ? fa - facc * (h / 2) : fa;
    const CVector3d f0 = feature->GetPoint(0), f1 = feature->GetPoint(1), f2 = feature->GetPoint(2);
    ASSERT_GT(w, 0.5) << kind;
    ASSERT_GT((f2 - f0).Length(), 0.0);
    const std::pair<int, CVector3d> rows[] = {
        {-1, CVector3d(0, 0, 0)},
        {0, fa},
        {1, base + first * (w / 2)},
        {2, base + first * (w / 2)},
        {3, base - first * (w / 2)},
        {4, fa},
        {5, f1 + facc * 1.5},
        {6, f0 + (f2 - f0).UnitVector() * 3.0 - second * 1.0},
        {9, base},
    };
    for (const auto& [type, unsnapped] : rows) EXPECT_EQ(Point(kind, type), nearest(unsnapped)) << kind << " " << type;
  }
}

// The display aids add one actor each to the main view: the mesh itself, a
// green plane through the centre square to the normal, a point of the size
// and colour asked, an arrow of the length along the normalised direction.
TEST_F(AttachmentPlacementTest, EachDisplayAidAddsItsActorToTheMainView) {
  vtkNew<vtkSphereSource> sphere;
  sphere->Update();
  double centre[3] = {1, 2, 3}, normal[3] = {0, 0, 2}, point[3] = {-1, 4, 2};
  double origin[3] = {1, 0, 0}, direction[3] = {0, 3, 0};
  struct Row {
    const char* what;
    std::function<void()> draw;
    std::function<void(vtkActor*)> check;
  };
  const Row rows[] = {
      {"mesh", [&] { block->DisplayAGievenActor(sphere->GetOutput()); },
       [&](vtkActor* a) { EXPECT_EQ(a->GetMapper()->GetInput(), sphere->GetOutput()); }},
      {"plane", [&] { block->DisplayAGivenPlane(centre, normal); },
       [](vtkActor* a) {
         double* b = a->GetBounds();
         EXPECT_NEAR(b[4], 3.0, 1e-9);
         EXPECT_NEAR(b[5], 3.0, 1e-9);
         EXPECT_NEAR((b[0] + b[1]) / 2, 1.0, 1e-9);
         EXPECT_NEAR((b[2] + b[3]) / 2, 2.0, 1e-9);
         EXPECT_EQ(CVector3d(a->GetProperty()->GetColor()), CVector3d(0, 1, 0));
       }},
      {"red point", [&] { block->DisplayAGivenPoint(point, 7, 1); },
       [](vtkActor* a) {
         double* b = a->GetBounds();
         EXPECT_EQ(CVector3d(b[0], b[2], b[4]), CVector3d(-1, 4, 2));
         EXPECT_EQ(a->GetProperty()->GetPointSize(), 7.0f);
         EXPECT_EQ(CVector3d(a->GetProperty()->GetColor()), CVector3d(1, 0, 0));
       }},
      {"green point", [&] { block->DisplayAGivenPoint(point, 3, 2); },
       [](vtkActor* a) { EXPECT_EQ(CVector3d(a->GetProperty()->GetColor()), CVector3d(0, 1, 0)); }},
      {"blue point", [&] { block->DisplayAGivenPoint(point, 3, 5); },
       [](vtkActor* a) { EXPECT_EQ(CVector3d(a->GetProperty()->GetColor()), CVector3d(0, 0, 1)); }},
      {"red arrow", [&] { block->DisplayAGivenVecoter(origin, direction, 5.0, 1); },
       [&](vtkActor* a) {
         EXPECT_EQ(CVector3d(direction), CVector3d(0, 1, 0));
         double* b = a->GetBounds();
         EXPECT_NEAR(b[2], 0.0, 1e-6);  // from the origin
         EXPECT_NEAR(b[3], 5.0, 1e-6);  // to its length along the direction
         EXPECT_NEAR((b[0] + b[1]) / 2, 1.0, 1e-6);
         EXPECT_LT(b[1] - b[0], 5.0);
         EXPECT_EQ(CVector3d(a->GetProperty()->GetColor()), CVector3d(1, 0, 0));
       }},
      {"green arrow", [&] { block->DisplayAGivenVecoter(origin, direction, 1.0, 0); },
       [](vtkActor* a) { EXPECT_EQ(CVector3d(a->GetProperty()->GetColor()), CVector3d(0, 1, 0)); }},
  };
  vtkRenderer* main = scene.Renderer();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int before = main->GetActors()->GetNumberOfItems();
    row.draw();
    ASSERT_EQ(main->GetActors()->GetNumberOfItems(), before + 1);
    row.check(vtkActor::SafeDownCast(main->GetActors()->GetLastActor()));
  }
}

TEST_F(AttachmentPlacementTest, TheDeformableKindsShiftShowsOnlyWhereTheFAPointIsTheBase) {
  // "f1" starts half its height lower along the FACC direction; the types
  // that replace the point do not see it. The two kinds share their widths
  // along the first axis closely enough for the same snapped vertex.
  const std::pair<int, bool> cases[] = {{1, true},  {2, true},  {3, true},  {9, true},  {0, false},
                                        {4, false}, {5, false}, {6, false}, {-1, false}};
  for (const auto& c : cases) EXPECT_EQ(Point("f1", c.first) != Point("e1", c.first), c.second) << c.first;
}

TEST_F(AttachmentPlacementTest, LingualSideTestsTheAngleToTheInwardAxis) {
  EXPECT_TRUE(block->IsLingualSide(LingualVertex(kTooth), Tooth(kTooth)));
  EXPECT_FALSE(block->IsLingualSide(FAPoint(kTooth), Tooth(kTooth)));
  EXPECT_FALSE(block->IsLingualSide(CrownBoxCentre(), Tooth(kTooth)));  // no direction at all
  EXPECT_FALSE(block->IsLingualSide(LingualVertex(kTooth), nullptr));
}

TEST_F(AttachmentPlacementTest, OneHundredAndTenDegreesFromTheInwardAxisIsTheLimit) {
  // The single-precision angle over 3.14159 never lands on 110 itself; the
  // side is taken strictly below it.
  const CVector3d inward = (-Axis2(kTooth)).UnitVector();
  CVector3d across = Tooth(kTooth)->GetCoordinateSystem()->GetAxis1();
  across = (across - inward * across.DotVector(inward)).UnitVector();
  auto at = [&](double degrees) {
    const double r = degrees * M_PI / 180.0;
    return CrownBoxCentre() + (inward * std::cos(r) + across * std::sin(r)) * 3.0;
  };
  const std::pair<double, bool> cases[] = {{0, true}, {90, true}, {109.99, true}, {110.01, false}, {180, false}};
  for (const auto& c : cases) EXPECT_EQ(block->IsLingualSide(at(c.first), Tooth(kTooth)), c.second) << c.first;
}

TEST_F(AttachmentPlacementTest, SideTestTakesTheCutCentreOrTheBoxCentre) {
  const CVector3d facc = Tooth(kTooth)->GetToothFeatureObject()->GetToothFACCDirection().UnitVector();
  const CVector3d inward = (-Axis2(kTooth)).UnitVector();
  // Far beyond the crown along FACC the cut is empty: the box centre is the
  // reference, from which this point leans inward.
  CVector3d far = CrownBoxCentre() + facc * 50.0 + inward * 35.0;
  CVector3d lingual = LingualVertex(kTooth), facial = FAPoint(kTooth);
  struct Case {
    int side;
    CVector3d* point;
    bool right;
  };
  const Case cases[] = {{0, &facial, true},  {1, &facial, true}, {2, &facial, false}, {1, &lingual, false},
                        {2, &lingual, true}, {2, &far, true},    {1, &far, false},    {3, &facial, false}};
  for (const Case& c : cases)
    EXPECT_EQ(block->JudgeWhetherTheAdherePointOnRightSide(c.side, *c.point, Tooth(kTooth)), c.right) << c.side;
  EXPECT_TRUE(block->JudgeWhetherTheAdherePointOnRightSide(0, facial, nullptr));
  EXPECT_FALSE(block->JudgeWhetherTheAdherePointOnRightSide(1, facial, nullptr));
}

TEST_F(AttachmentPlacementTest, FittedNormalFacesTheReference) {
  double points[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}};
  vtkMath::RandomSeed(7);
  vtkNew<vtkPolyData> set;
  vtkNew<vtkPoints> p;
  for (auto& q : points) p->InsertNextPoint(q);
  set->SetPoints(p);
  vtkNew<vtkRANSACPlane> filter;
  filter->SetInputData(set);
  filter->SetInlierDistance(0.1);
  filter->SetTrialCount(5);
  filter->Update();
  double n[3];
  vtkPolyData::SafeDownCast(filter->GetOutputDataObject(0))
      ->GetFieldData()
      ->GetArray("BestFitPlaneNormal")
      ->GetTuple(0, n);
  const CVector3d fitted(n);
  ASSERT_NEAR(std::fabs(fitted[2]), 1.0, 1e-9);

  const std::pair<std::array<double, 3>, double> cases[] = {{{1, 0, 0}, 0}, {{0, 0, 5}, 1}, {{0, 0, -5}, -1}};
  for (const auto& c : cases) {
    vtkMath::RandomSeed(7);
    CVector3d normal;
    double reference[3] = {c.first[0], c.first[1], c.first[2]};
    block->FindBestFitPlane(normal, reference, points);
    if (c.second == 0)
      EXPECT_EQ(normal, fitted);  // square to the reference: n itself
    else
      EXPECT_NEAR(normal[2], c.second, 1e-9);
  }
}

}  // namespace
