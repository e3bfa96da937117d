/*
 * Checks the block that gives each tooth a number actor, from its direction helper alone up to a
 * rendered picture. The fixture builds a synthetic case of 28 teeth, registers the block with a
 * scene and shows the teeth; the tests then reach the number actors through the tooth objects. All
 * but one of the fixture's tests first open the block through the scene's manager; the other calls
 * the position calculation directly. Scene, block and tooth list belong to the fixture object,
 * which gtest makes anew for each test, so moved teeth and changed visibility do not leak between
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCellLocator.h>
#include <vtkImageData.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPNGReader.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "prepare/ToothNumberFB.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"

using molvra::test::BlockScene;

namespace {

// The result must never point against the edge. At 120 degrees the found direction (-0.5, 0.866,
// 0) comes back as (0.5, -0.866, 0), 60 degrees from the edge; in the band around the
// perpendicular the edge itself is returned.
TEST(ToothNumberDirectionTest, DirectionsAcrossTheEdgeReadAlongItAndBackwardOnesAreReversed) {
  const CVector3d edge(1, 0, 0);
  struct Row {
    double degrees;
    enum { kKept, kEdge, kReversed } result;
  };
  // The rows bracket both switches, between 80 and 80.5 and between 109.5 and 110. The band that
  // yields the edge is therefore not symmetric about 90 degrees.
  const Row rows[] = {{60, Row::kKept},    {80, Row::kKept},      {80.5, Row::kEdge},    {95, Row::kEdge},
                      {109.5, Row::kEdge}, {110, Row::kReversed}, {120, Row::kReversed}, {180, Row::kReversed}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.degrees);
    const double t = row.degrees * M_PI / 180;
    const CVector3d found(std::cos(t), std::sin(t), 0);
    const CVector3d d = ToothNumberFB::ReadingDirection(found, edge);
    const CVector3d expected = row.result == Row::kKept ? found : (row.result == Row::kEdge ? edge : -found);
    EXPECT_LT((d - expected).Length(), 1e-12);
  }
}

class ToothNumberTest : public ::testing::Test {
 protected:
  ToothNumberTest() : scene("numbers") {
    block = scene.Register(new ToothNumberFB);
    molvra::test::SyntheticCaseOptions options;
    // Ids 1, 16, 17 and 32 are left out, which gives 14 teeth per jaw; the tests below count on
    // the total of 28 and on lower teeth having ids above 16.
    for (ToothID id = 2; id <= 15; ++id) options.teeth.push_back(id);
    for (ToothID id = 18; id <= 31; ++id) options.teeth.push_back(id);
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_2600", options);
    for (ToothID id : options.teeth) {
      ToothObject* tooth = Tooth(id);
      // The features of the feature step: the FA point and the edge direction
      // across the crown, the FACC direction up the tooth.
      scene.Show(tooth);
      tooth->GetToothActor()->VisibilityOn();
    }
    teeth = options.teeth;
  }
  ToothObject* Tooth(ToothID id) { return scene.data.GetMouthObject()->GetToothObject(id); }
  // Compares actor pointers, so crowns and other actors in the renderer are not counted, and a
  // number actor that was never added is missed.
  int NumberActorsInRenderer() {
    int count = 0;
    vtkActorCollection* actors = scene.Renderer()->GetActors();
    // The collection keeps its own cursor, which must be rewound before GetNextActor is used.
    actors->InitTraversal();
    while (vtkActor* actor = actors->GetNextActor())
      for (ToothID id : teeth)
        if (actor == Tooth(id)->GetToothNumberActor()) ++count;
    return count;
  }
  // The bounds are aligned to the world axes and include the actor's matrix, so the centre is in
  // world coordinates, not in those of the crown mesh.
  CVector3d NumberCentre(ToothID id) {
    double b[6];
    Tooth(id)->GetToothNumberActor()->GetBounds(b);
    return CVector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
  }

  BlockScene scene;
  ToothNumberFB* block = nullptr;
  std::vector<ToothID> teeth;
};

TEST_F(ToothNumberTest, EveryNumberLiesOnItsCrownAndASecondOpeningAddsNoActor) {
  scene.manager.OpenFunctionBlcok(FB_TOOTH_NUMBER);
  EXPECT_EQ(NumberActorsInRenderer(), 28);
  for (ToothID id : teeth) {
    SCOPED_TRACE(id);
    ToothObject* tooth = Tooth(id);
    // Opening only prepares the numbers; they stay hidden until SetTeethNumberActorVisible is
    // called.
    EXPECT_FALSE(tooth->GetToothNumberActor()->GetVisibility());
    // The text centre lies within a text height of the crown as it is placed.
    vtkNew<vtkCellLocator> locator;
    // The crown mesh is in the tooth's own frame, so the world centre is taken back through the
    // inverse of the actor's matrix. The transform holds a copy, and inverting it leaves the actor
    // where it is.
    vtkNew<vtkTransform> place;
    place->SetMatrix(tooth->GetToothActor()->GetMatrix());
    place->Inverse();
    double local[3];
    place->TransformPoint(NumberCentre(id).Data(), local);
    locator->SetDataSet(tooth->GetCrownPolyData());
    locator->BuildLocator();
    double closest[3], d2;
    vtkIdType cell;
    int sub;
    locator->FindClosestPoint(local, closest, cell, sub, d2);
    // The locator reports the squared distance, hence the root.
    EXPECT_LT(std::sqrt(d2), 1.5);
  }
  block->CloseFunctionBlock();
  scene.manager.OpenFunctionBlcok(FB_TOOTH_NUMBER);
  EXPECT_EQ(NumberActorsInRenderer(), 28);
}

TEST_F(ToothNumberTest, HidingLeavesPulledOutTeethAndShowsOnlyTheVisibleJaw) {
  scene.manager.OpenFunctionBlcok(FB_TOOTH_NUMBER);
  scene.data.SetVisbleArch(kBothArch);
  block->SetTeethNumberActorVisible(true);
  const ToothID pulled = 5;
  // Flagged only after its number was shown, so the hide call below meets a visible number on a
  // pulled tooth and has to leave it alone.
  Tooth(pulled)->SetIsPullOut(true);
  block->SetTeethNumberActorVisible(false);
  for (ToothID id : teeth) EXPECT_EQ(Tooth(id)->GetToothNumberActor()->GetVisibility() != 0, id == pulled) << id;
  scene.data.SetVisbleArch(kLowerArch);
  block->SetTeethNumberActorVisible(true);
  // All numbers but that of tooth 5 are hidden at this point, so this shows what the call turned
  // on: 20 becomes visible, 8 stays hidden, and 5 is still visible from before.
  for (ToothID id : teeth)
    EXPECT_EQ(Tooth(id)->GetToothNumberActor()->GetVisibility() != 0, id == pulled || id > 16) << id;
}

TEST_F(ToothNumberTest, AToothMovedAfterOpeningCarriesItsNumber) {
  scene.manager.OpenFunctionBlcok(FB_TOOTH_NUMBER);
  const ToothID id = 8;
  ToothObject* tooth = Tooth(id);
  vtkNew<vtkMatrix4x4> before, numberBefore;
  // GetMatrix hands out the actor's own matrix, which changes with the move, so the old values
  // must be copied.
  before->DeepCopy(tooth->GetToothActor()->GetMatrix());
  numberBefore->DeepCopy(tooth->GetToothNumberActor()->GetMatrix());
  vtkNew<vtkTransform> moved;
  moved->SetMatrix(tooth->GetCoordinateSystem()->GetMatrix());
  // With post-multiplication the turn and the shift apply after the existing placement, about the
  // outer axes rather than the tooth's own.
  moved->PostMultiply();
  moved->RotateZ(15);
  moved->Translate(2, -3, 1);
  tooth->GetCoordinateSystem()->SetMatrix(moved->GetMatrix());
  tooth->GetCoordinateSystem()->UpdateTransform();
  // number after = tooth after * tooth before^-1 * number before
  vtkNew<vtkMatrix4x4> inverse, step, expected;
  vtkMatrix4x4::Invert(before, inverse);
  vtkMatrix4x4::Multiply4x4(tooth->GetToothActor()->GetMatrix(), inverse, step);
  vtkMatrix4x4::Multiply4x4(step, numberBefore, expected);
  // Had the tooth not moved, the step would be the identity and a number that stayed put would
  // pass the comparison below.
  EXPECT_FALSE(CCommonMethod::isMatrixEqual(before, tooth->GetToothActor()->GetMatrix()));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(expected->GetElement(i, j), tooth->GetToothNumberActor()->GetMatrix()->GetElement(i, j), 1e-9);
}

// The numbers snap to the crown through the tooth's own locator of it, which
// must follow a crown changed in place after the locator was built.
TEST_F(ToothNumberTest, ACrownMovedInPlaceCarriesItsNumberPosition) {
  // A pure shift must move the number's position by the same amount and leave the second vector,
  // passed in to be filled, as it was.
  const CVector3d shift(2.5, -1.25, 0.75);
  for (ToothID id : {3, 9, 20, 30}) {
    SCOPED_TRACE(id);
    ToothObject* tooth = Tooth(id);
    CVector3d before;
    // Called on the unmoved crown first, so that a locator built now would be out of date after
    // the points change.
    const CVector3d at = block->ComputeToothNumPos(id, before);
    vtkPoints* points = tooth->GetCrownPolyData()->GetPoints();
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
      double p[3];
      points->GetPoint(i, p);
      points->SetPoint(i, p[0] + shift[0], p[1] + shift[1], p[2] + shift[2]);
    }
    // SetPoint does not raise the modification time; without these two calls nothing that compares
    // times could notice the new points.
    points->Modified();
    tooth->GetCrownPolyData()->Modified();
    ToothFeatureObject* features = tooth->GetToothFeatureObject();
    // The FA point is stored apart from the mesh and has to be shifted with it to stay in the same
    // place on the crown.
    features->SetFAPoint(features->GetFAPoint() + shift);
    CVector3d after;
    const CVector3d moved = block->ComputeToothNumPos(id, after);
    EXPECT_LT((moved - (at + shift)).Length(), 1e-4);
    EXPECT_LT((after - before).Length(), 1e-6);
  }
}

TEST_F(ToothNumberTest, ScreenshotOfTheNumbersOnATwentyEightToothCase) {
  scene.manager.OpenFunctionBlcok(FB_TOOTH_NUMBER);
  scene.data.SetVisbleArch(kBothArch);
  block->SetTeethNumberActorVisible(true);
  // The upper jaw lifted off the lower one (the numbers go with it), seen
  // from in front.
  vtkTransform* upperJaw = scene.data.GetMouthObject()->GetArchObject(kUpperArch)->GetArchTransform();
  upperJaw->Translate(0, 0, 13);
  upperJaw->Update();
  double b[6];
  Tooth(26)->GetToothActor()->GetBounds(b);
  const CVector3d front((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
  scene.LookAt(front + CVector3d(0, -16, 6), CVector3d(0, 1, 0.25), CVector3d(0, 0, 1), 20);
  const std::string path = scene.Screenshot("tooth_numbers_28");
  vtkNew<vtkPNGReader> reader;
  reader->SetFileName(path.c_str());
  reader->Update();
  int green = 0;
  vtkImageData* image = reader->GetOutput();
  // Relies on a screenshot of at least 640 by 480 pixels with 8-bit channels.
  for (int j = 0; j < 480; ++j)
    for (int i = 0; i < 640; ++i) {
      const auto* p = static_cast<unsigned char*>(image->GetScalarPointer(i, j, 0));
      // Green must clearly dominate: (60, 180, 60) counts, a pale (200, 210, 190) does not. The
      // 800 required below are about 0.3 percent of the 307200 pixels.
      if (p[1] > 120 && p[0] < 90 && p[2] < 90) ++green;
    }
  EXPECT_GT(green, 800);
}

}  // namespace
