/*
 * Drives the tooth feature block through a scene of synthetic crowns whose true FA point and axes
 * are known, and compares what it stores with that truth. Features arrive by two roads: a
 * predicted point and direction handed straight to the block, or clicks and a hover sent through
 * the scene and its manager. Both end in a tooth's feature object, which the later tests select,
 * edit with the handle, reset, save and reload. The fixture holds the scene, the block and the
 * true crowns; a tooth has to be added before it can be predicted, viewed or clicked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPNGReader.h>
#include <vtkImageData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "anatomy/ToothFeatureAxisObject.h"
#include "anatomy/ToothFeaturesFB.h"
#include "core/CoordinateSystem.h"
#include "core/MeshPathUtils.h"
#include "core/MouthObject.h"
#include "core/Subject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "prepare/SeedObject.h"
#include "korvel/CCommonMethod.h"
#include "tests/support/BlockScene.h"
#include "tests/support/LayerProps.h"
#include "tests/support/SyntheticFeatures.h"

namespace fs = std::filesystem;
using molvra::test::AddFeatureTooth;
using molvra::test::BlockScene;
using molvra::test::MakeFeatureCrown;
using molvra::test::SyntheticTooth;

namespace {

// Appended directly to scene.folder, so that string has to end in a separator.
constexpr char kFeatureFile[] = "UserDataInfo/AngleCalBowData.dat";

// Measures to the nearest place on a cell, not to the nearest vertex. The locator hands back a
// squared distance, hence the root.
double DistanceToMesh(vtkPolyData* mesh, const CVector3d& p) {
  vtkNew<vtkCellLocator> locator;
  locator->SetDataSet(mesh);
  locator->BuildLocator();
  double closest[3], d2;
  vtkIdType cell;
  int sub;
  locator->FindClosestPoint(p.Data(), closest, cell, sub, d2);
  return std::sqrt(d2);
}

// The point at half the length of the polyline.
CVector3d MidLength(vtkPolyData* line) {
  const vtkIdType n = line->GetNumberOfPoints();
  double total = 0;
  for (vtkIdType i = 1; i < n; ++i) total += (CVector3d(line->GetPoint(i)) - CVector3d(line->GetPoint(i - 1))).Length();
  double walked = 0;
  for (vtkIdType i = 1; i < n; ++i) {
    const CVector3d a(line->GetPoint(i - 1)), b(line->GetPoint(i));
    const double step = (b - a).Length();
    // With segments of 3 and 5 the half length is 4: the first segment ends at 3, so the result
    // lies 1 into the second.
    if (walked + step >= total / 2) return a + (b - a).UnitVector() * (total / 2 - walked);
    walked += step;
  }
  // A one-point line ends here, as there is no segment to walk. An empty line has no last point,
  // so callers must pass at least one.
  return CVector3d(line->GetPoint(n - 1));
}

// For points only, since it applies the translation too; directions go through TransformVector
// instead.
CVector3d Apply(vtkLinearTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

// Records the tooth numbers in the order they are sent. The payload is read as an int only for
// this one content, so other notifications are never cast.
struct Notifications : Observer {
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_FEATURE_TOOTH_SELECTED) numbers.push_back(*static_cast<int*>(payload));
  }
  std::vector<int> numbers;
};

// Gives each test its own scene with one registered block. The block pointer is the one Register
// hands back, and the fixture does not delete it. Members are built in the order declared, so the
// scene exists before the block is registered with it.
class ToothFeaturesTest : public ::testing::Test {
 protected:
  ToothFeaturesTest() : scene("features") { block = scene.Register(new ToothFeaturesFB); }

  ToothObject* AddTooth(ToothID id, double scale = 1.0) {
    // The entry is the truth the helpers below aim by. They look it up with operator[], which
    // makes a blank crown for an id that was not added instead of failing.
    crowns[id] = MakeFeatureCrown(id, 8, scale);
    ToothObject* tooth = AddFeatureTooth(scene.data, id, crowns[id]);
    scene.Show(tooth);
    return tooth;
  }
  ToothFeatureObject* Feature(ToothID id) { return scene.data.GetMouthObject()->GetToothFeatureObject(id); }
  ToothObject* Tooth(ToothID id) { return scene.data.GetMouthObject()->GetToothObject(id); }
  void Init() { scene.manager.InitFunctionBlcok(FB_TOOTH_FEATURES); }
  // The step is set before opening because the block acts on it then: it decides the visible jaw
  // and whether the tooth frames are turned. Tests that reopen the block call the manager directly
  // and so skip Init.
  void Open(OperateStep step = 7) {
    scene.manager.SetOperateStep(step);
    Init();
    scene.manager.OpenFunctionBlcok(FB_TOOTH_FEATURES);
  }
  void Close() { scene.manager.CloseFunctionBlock(FB_TOOTH_FEATURES); }
  // The predicted point: the true FA point moved 0.3 mm off the surface.
  void Predict(ToothID id, CVector3d point, CVector3d direction) {
    block->CalculationToothLongAxisFromAI(id, point.Data(), direction.Data());
  }
  void PredictFromTruth(ToothID id) {
    const SyntheticTooth& c = crowns[id];
    // With unit, perpendicular axes the offset is (0.2, 0.2, 0.1), whose length is already 0.3.
    // Most of it runs sideways, so a block that kept the predicted point would be clearly off the
    // true one.
    Predict(id, c.faPoint + (c.axis2 * 0.2 + c.axis1 * 0.2 + c.axis3 * 0.1).UnitVector() * 0.3, c.axis3);
  }
  // Looks at the tooth's facial side as the tooth is now placed.
  void LookAtFacial(ToothID id, double scale = 8.0) {
    const SyntheticTooth& c = crowns[id];
    // Read at each call, because tests move the tooth between two placements.
    vtkLinearTransform* t = vtkLinearTransform::SafeDownCast(Tooth(id)->GetToothActor()->GetUserTransform());
    double axis2[3], axis3[3];
    t->TransformVector(c.axis2.Data(), axis2);
    t->TransformVector(c.axis3.Data(), axis3);
    scene.LookAt(Apply(t, c.faPoint), CVector3d(axis2), CVector3d(axis3), scale);
  }
  // The display position of a crown point as the tooth is now placed.
  void DisplayOf(ToothID id, const CVector3d& crownPoint, int& x, int& y) {
    scene.Display(Apply(vtkLinearTransform::SafeDownCast(Tooth(id)->GetToothActor()->GetUserTransform()), crownPoint),
                  x, y);
  }
  // The point goes through the current camera, so the view must be set first. The position is a
  // whole pixel, so the pick lands near the crown point and not exactly on it.
  void ClickAt(ToothID id, const CVector3d& crownPoint) {
    int x, y;
    DisplayOf(id, crownPoint, x, y);
    scene.Click(x, y);
  }
  void HoverAt(ToothID id, const CVector3d& crownPoint) {
    int x, y;
    DisplayOf(id, crownPoint, x, y);
    // The event sets the position, and the manager call after it makes the block act there.
    scene.Event(x, y);
    scene.manager.MouseMove();
  }
  // Two clicks and a hover between them: near the tip, then on the facial side.
  void PlaceByHand(ToothID id) {
    const SyntheticTooth& c = crowns[id];
    LookAtFacial(id);
    ClickAt(id, c.faUpPoint);
    // This hover is needed: with an empty line the second click stores nothing, as a test below
    // shows.
    HoverAt(id, c.faPoint);
    ClickAt(id, c.faPoint);
  }

  BlockScene scene;
  ToothFeaturesFB* block = nullptr;
  // Replaced when a tooth is added again under the same id.
  std::map<ToothID, SyntheticTooth> crowns;
};

// ---- the prediction road ----

struct PredictionRow {
  // In FDI numbers the first digit is the quadrant, 1 and 2 upper, 3 and 4 lower, and the second
  // counts from the midline: 1 and 2 are incisors, 3 the canine, 4 and up the back teeth.
  int fdi;
  bool fromLine;  // incisors and canines: FA point and FACC from the line
};

TEST_F(ToothFeaturesTest, PredictionRoadTakesTheLineForFrontTeethAndKeepsThePredictionForBackTeeth) {
  const PredictionRow rows[] = {{11, true}, {13, true}, {43, true}, {14, false}, {16, false}, {44, false}};
  for (const PredictionRow& row : rows) {
    const ToothID id = FDIToToothID(row.fdi);
    AddTooth(id);
  }
  Init();
  // Every render of the view is counted.
  int renders = 0;
  vtkNew<vtkCallbackCommand> count;
  count->SetClientData(&renders);
  // The callback is a plain function pointer and cannot capture, so the counter travels as client
  // data. It is attached after the teeth are added and the block is initialised, so only renders
  // caused by the predictions count.
  count->SetCallback([](vtkObject*, unsigned long, void* n, void*) { ++*static_cast<int*>(n); });
  scene.window->AddObserver(vtkCommand::EndEvent, count);
  for (const PredictionRow& row : rows) {
    SCOPED_TRACE(row.fdi);
    const ToothID id = FDIToToothID(row.fdi);
    const SyntheticTooth& c = crowns[id];
    const CVector3d predicted = c.faPoint + (c.axis2 * 0.2 + c.axis1 * 0.2 + c.axis3 * 0.1).UnitVector() * 0.3;
    vtkNew<vtkMatrix4x4> before;
    // A copy is needed because GetMatrix hands out the actor's own matrix, which would change
    // along with the actor.
    before->DeepCopy(Tooth(id)->GetToothActor()->GetMatrix());
    Predict(id, predicted, c.axis3);

    ToothFeatureObject* f = Feature(id);
    ASSERT_TRUE(f->GetIsToothLongAxisExist());
    vtkPolyData* line = f->GetFeaturePolyData();
    ASSERT_GT(line->GetNumberOfPoints(), 2);
    // A front tooth drops the predicted point, 0.3 off, for the middle of its line, which lies on
    // the crown. A back tooth keeps the point bit for bit and only has its direction brought to
    // unit length.
    if (row.fromLine) {
      EXPECT_LT((f->GetFAPoint() - MidLength(line)).Length(), 1e-9);
      EXPECT_LT(DistanceToMesh(c.crown, f->GetFAPoint()), 1e-6);
    } else {
      EXPECT_EQ(f->GetFAPoint(), predicted);
      EXPECT_LT((f->GetToothFACCDirection() - c.axis3.UnitVector()).Length(), 1e-12);
    }
    EXPECT_LT(std::abs(f->GetToothFACCDirection().DotVector(f->GetToothEdgeDirection())), 1e-6);
    EXPECT_NEAR(f->GetToothEdgeDirection().Length(), 1.0, 1e-12);
    // The edge direction runs mesio-distally, the line from the facial gum end.
    EXPECT_GT(std::abs(f->GetToothEdgeDirection().DotVector(c.axis1)), 0.95);
    // Point 0 doubles as the middle of the edge, and point 1 lies on the positive axis2 side of
    // the crown's origin.
    EXPECT_EQ(f->GetToothEdgeMiddlePoint(), f->GetPoint(0));
    EXPECT_GT((f->GetPoint(1) - c.origin).DotVector(c.axis2), 0.0);
    // Nothing shown or moved.
    EXPECT_FALSE(block->GetFaccArrowActor(id)->GetVisibility());
    EXPECT_FALSE(block->GetFaccLineActor(id)->GetVisibility());
    EXPECT_TRUE(CCommonMethod::isMatrixEqual(before, Tooth(id)->GetToothActor()->GetMatrix()));
  }
  // Initialising and predicting alone create none of the three point markers and select no tooth.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(block->GetPointMarker(i), nullptr);
  EXPECT_EQ(block->GetCurrentTooth(), kNoTooth);
  EXPECT_TRUE(block->GetIsModified());
  // Predicting does not redraw the view, so a caller that wants to see a result must render.
  EXPECT_EQ(renders, 0);
}

TEST_F(ToothFeaturesTest, PredictedDirectionBeyondNinetyDegreesFromTheJawReferenceIsReplaced) {
  struct Row {
    int fdi;
    double degrees;  // from the jaw reference, turned in the plane of x and y
    bool replaced;
  };
  // The limit itself is still accepted. For tooth 14 at 90.5 degrees the direction is about (1,
  // 0.0087, 0), just past the right angle from (0, -1, 0), so the reference is stored in its
  // place.
  const Row rows[] = {{14, 90.0, false}, {14, 90.5, true}, {44, 90.0, false}, {44, 90.5, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.fdi << " at " << row.degrees);
    const ToothID id = FDIToToothID(row.fdi);
    // Two rows share each tooth, so it is added only the first time.
    if (!Tooth(id)) AddTooth(id);
    Init();
    const bool upper = GetArchTypeOfTooth(id) == kUpperArch;
    const CVector3d reference = upper ? CVector3d(0, -1, 0) : CVector3d(0, 1, 0);
    const double t = row.degrees * M_PI / 180.0;
    // Angle t from the reference, in the plane of the reference and x.
    const CVector3d direction = reference * std::cos(t) + CVector3d(1, 0, 0) * std::sin(t);
    ASSERT_NEAR(CCommonMethod::AngleOfTwoVector(direction, reference), row.degrees, 1e-9);
    // Cleared so that the flag checked below comes from this row's prediction and not from the
    // previous one.
    Feature(id)->SetIsToothLongAxisExist(false);
    Predict(id, crowns[id].faPoint, direction);
    ASSERT_TRUE(Feature(id)->GetIsToothLongAxisExist());
    const CVector3d expected = row.replaced ? reference : direction.UnitVector();
    EXPECT_LT((Feature(id)->GetToothFACCDirection() - expected).Length(), 1e-12);
  }
}

TEST_F(ToothFeaturesTest, PredictionStoresNothingForAnEmptyCutOrAPointAtTheContourStart) {
  // Two triangles far apart: the plane through the box centre misses both.
  const ToothID split = FDIToToothID(21);
  AddTooth(split);
  vtkNew<vtkPoints> points;
  // The triangles span x from -10 to -9 and from 10 to 11, which puts the box centre at 0.5, in
  // the gap.
  for (double x : {-10.0, 10.0}) {
    points->InsertNextPoint(x, 0, 0);
    points->InsertNextPoint(x + 1, 0, 0);
    points->InsertNextPoint(x, 0, 1);
  }
  vtkNew<vtkCellArray> triangles;
  for (vtkIdType k : {0, 3}) {
    const vtkIdType ids[3] = {k, k + 1, k + 2};
    triangles->InsertNextCell(3, ids);
  }
  vtkNew<vtkPolyData> apart;
  apart->SetPoints(points);
  apart->SetPolys(triangles);
  Tooth(split)->SetCrownPolyData(apart);

  const ToothID start = FDIToToothID(11);
  AddTooth(start);
  Init();
  Predict(split, CVector3d(0, 5, 0.5), CVector3d(0, 0, 1));
  // Below the facial end of the gum line: the nearest contour point is the first.
  const SyntheticTooth& c = crowns[start];
  // The offset of 2.8 towards the facial side and 0.5 down is what brings the first contour point
  // nearest.
  Predict(start, c.origin + c.axis2 * 2.8 - c.axis3 * 0.5, c.axis3);

  for (ToothID id : {split, start}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Feature(id)->GetIsToothLongAxisExist());
    // A refused prediction must leave no half-written result: the FA point keeps its default value
    // and the line stays empty.
    EXPECT_EQ(Feature(id)->GetFAPoint(), CVector3d());
    EXPECT_EQ(block->GetFaccLinePolyData(id)->GetNumberOfPoints(), 0);
  }
  // Still unmodified, because neither prediction stored anything.
  EXPECT_FALSE(block->GetIsModified());
}

TEST_F(ToothFeaturesTest, LongAxisOfALineShorterThanTheWalksStopsAtTheLineEnds) {
  // A tiny incisor: its whole FACC line is shorter than one unit, so both
  // half-unit walks from the FA vertex reach the ends.
  const ToothID id = FDIToToothID(11);
  AddTooth(id, 0.08);
  Init();
  PredictFromTruth(id);
  ToothFeatureObject* f = Feature(id);
  ASSERT_TRUE(f->GetIsToothLongAxisExist());
  vtkPolyData* line = f->GetFeaturePolyData();
  const vtkIdType n = line->GetNumberOfPoints();
  double total = 0;
  for (vtkIdType i = 1; i < n; ++i) total += (CVector3d(line->GetPoint(i)) - CVector3d(line->GetPoint(i - 1))).Length();
  // Guards the premise: on a longer line a walk could stop inside it, and the chord below would no
  // longer be the expected direction.
  ASSERT_LT(total, 1.0);
  // With both walks at the ends, the direction is the chord from the first line point to the last,
  // which also fixes its sign.
  const CVector3d ends = (CVector3d(line->GetPoint(n - 1)) - CVector3d(line->GetPoint(0))).UnitVector();
  EXPECT_LT((f->GetToothFACCDirection() - ends).Length(), 1e-12);
}

// ---- the manual road ----

TEST_F(ToothFeaturesTest, TwoClicksAndAHoverPlaceTheFeaturesTheSameWhereverTheToothStands) {
  const ToothID id = FDIToToothID(11);
  AddTooth(id);
  Open();
  PlaceByHand(id);
  ToothFeatureObject* f = Feature(id);
  ASSERT_TRUE(f->GetIsToothLongAxisExist());
  // Storing the features ends the placement, so the count of picked points returns to zero.
  EXPECT_EQ(block->GetPickedPointCount(), 0);
  EXPECT_LT((f->GetFAPoint() - MidLength(f->GetFeaturePolyData())).Length(), 1e-9);
  EXPECT_LT(DistanceToMesh(crowns[id].crown, f->GetFAPoint()), 1e-6);
  EXPECT_TRUE(block->GetFaccArrowActor(id)->GetVisibility());
  // Kept by value, because the second placement writes into the same feature object.
  const CVector3d fa = f->GetFAPoint(), facc = f->GetToothFACCDirection(), edge = f->GetToothEdgeDirection();

  // The tooth turned 20 degrees and moved 5 mm, the view turned with it.
  f->SetIsToothLongAxisExist(false);
  vtkNew<vtkTransform> moved;
  moved->RotateWXYZ(20, 0.3, 1, 0.2);
  moved->Translate(3, 4, 0);
  CoordinateSystem* frame = Tooth(id)->GetCoordinateSystem();
  // LookAtFacial and DisplayOf aim through the tooth actor's transform, so the frame has to be
  // updated before the second placement.
  frame->SetMatrix(moved->GetMatrix());
  frame->UpdateTransform();
  PlaceByHand(id);
  ASSERT_TRUE(f->GetIsToothLongAxisExist());
  // Features are held in the crown's own coordinates. The clicks hit other world points this time,
  // yet the same numbers must come back, apart from rounding.
  EXPECT_LT((f->GetFAPoint() - fa).Length(), 1e-6);
  EXPECT_LT((f->GetToothFACCDirection() - facc).Length(), 1e-6);
  EXPECT_LT((f->GetToothEdgeDirection() - edge).Length(), 1e-6);
}

TEST_F(ToothFeaturesTest, SecondClickWithoutAHoverOnAnEmptyLineStoresNothingAndTheNextHoverCompletes) {
  const ToothID id = FDIToToothID(12);
  AddTooth(id);
  Open();
  LookAtFacial(id);
  ClickAt(id, crowns[id].faUpPoint);
  ClickAt(id, crowns[id].faPoint);
  // The failed second click costs nothing: the first point and the tooth are kept, so one hover
  // and one more click finish the placement.
  EXPECT_FALSE(Feature(id)->GetIsToothLongAxisExist());
  EXPECT_EQ(block->GetPickedPointCount(), 1);
  EXPECT_EQ(block->GetCurrentTooth(), id);
  HoverAt(id, crowns[id].faPoint);
  ClickAt(id, crowns[id].faPoint);
  EXPECT_TRUE(Feature(id)->GetIsToothLongAxisExist());
  EXPECT_EQ(block->GetPickedPointCount(), 0);
}

// ---- the block ----

TEST_F(ToothFeaturesTest, CompletenessSkipsMissingTeethAndStopsAtAFeaturelessOne) {
  Init();
  // A jaw with no teeth counts as complete, since missing teeth are skipped. One tooth without
  // features is enough to make its own jaw incomplete, and the other jaw is not affected.
  EXPECT_TRUE(block->IsCompleteUpperFACC());
  EXPECT_TRUE(block->IsCompleteLowerFACC());
  AddTooth(FDIToToothID(11));
  EXPECT_FALSE(block->IsCompleteUpperFACC());
  EXPECT_TRUE(block->IsCompleteLowerFACC());
  PredictFromTruth(FDIToToothID(11));
  EXPECT_TRUE(block->IsCompleteUpperFACC());
}

TEST_F(ToothFeaturesTest, OpeningBeforeTheDesignStepTurnsTheFramesToTheEdgeDirection) {
  const ToothID id = FDIToToothID(11);
  ToothObject* tooth = AddTooth(id);
  Init();
  PredictFromTruth(id);
  CoordinateSystem* frame = tooth->GetCoordinateSystem();
  const CVector3d edge = Feature(id)->GetToothEdgeDirection();
  // A frame turned away from the features, kept at the design step.
  frame->Rotate(15, 0, 0, 1);
  const CVector3d turned = frame->GetAxis1();
  scene.manager.SetOperateStep(16);
  scene.manager.OpenFunctionBlcok(FB_TOOTH_FEATURES);
  Close();
  // Compared exactly: at step 16 the frame must be left alone, not rebuilt to nearly the same
  // values.
  EXPECT_EQ(frame->GetAxis1(), turned);

  // Before it, a tooth without a seed record keeps its frame too.
  scene.manager.SetOperateStep(7);
  scene.manager.OpenFunctionBlcok(FB_TOOTH_FEATURES);
  Close();
  EXPECT_EQ(frame->GetAxis1(), turned);

  // With its seed: the seed's third axis stays, the first is the edge
  // direction freed of its part along the third, the origin the crown's box
  // centre; the seed takes the frame too.
  const CVector3d z = frame->GetAxis3();
  SeedInfo seed;
  seed.toothId = id;
  seed.crown = tooth->GetCrownPolyData();
  seed.axis3 = z;
  // The seed object is taken per jaw, and tooth 11 belongs to the upper one.
  SeedObject* seeds = scene.data.GetSeedObject(kUpperArch);
  seeds->AddSeed(seed);
  scene.manager.OpenFunctionBlcok(FB_TOOTH_FEATURES);
  EXPECT_EQ(frame->GetAxis3(), z);
  EXPECT_EQ(seeds->GetSeed(0).axis1, frame->GetAxis1());
  EXPECT_EQ(seeds->GetSeed(0).axis3, z);
  // For example, an edge of (0.8, 0, 0.6) with z = (0, 0, 1) has 0.6 along z; taking that away
  // leaves (0.8, 0, 0), which becomes (1, 0, 0) at unit length.
  EXPECT_LT((frame->GetAxis1() - (edge - z * z.DotVector(edge)).UnitVector()).Length(), 1e-9);
  // The edge lies in the plane of the first and third axes, so the second must be perpendicular to
  // it.
  EXPECT_LT(std::abs(frame->GetAxis2().DotVector(edge)), 1e-9);
  double centre[3];
  tooth->GetCrownPolyData()->GetCenter(centre);
  EXPECT_LT((frame->GetPoint(ROTATE_CENTER_ORIGIN) - CVector3d(centre)).Length(), 1e-12);
}

TEST_F(ToothFeaturesTest, SelectionNotifiesTheFdiNumberAndMinusOneOnClear) {
  const ToothID id = FDIToToothID(11);
  // The internal id and the FDI number differ here, 8 against 11, so the list checked below shows
  // which of the two is sent.
  ASSERT_EQ(id, 8);
  AddTooth(id);
  Notifications seen;
  block->AddObserver(&seen);
  Open();
  PredictFromTruth(id);
  LookAtFacial(id);
  ClickAt(id, crowns[id].faPoint);
  EXPECT_EQ(block->GetCurrentTooth(), id);
  EXPECT_TRUE(block->GetAxisHandle()->GetParts().at(AXIS_ROTATE_1)->GetPickable());
  scene.Click(5, 5);  // empty space
  EXPECT_EQ(block->GetCurrentTooth(), kNoTooth);
  // The whole list is compared, so a repeated or extra notification fails as well as a wrong
  // number.
  EXPECT_EQ(seen.numbers, (std::vector<int>{11, -1}));
  // The observer is a local of this test while the block belongs to the fixture and outlives it,
  // so it has to be taken off first.
  block->RemoveObserver(&seen);
}

// The handle is kept from case to case: in the second case of a session a
// selected tooth shows it on the mask layer again.
TEST_F(ToothFeaturesTest, TheHandleIsDrawnInTheNextCaseToo) {
  const ToothID id = FDIToToothID(11);
  vtkRenderer* mask = scene.view.GetMaskRenderer();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first case" : "second case");
    AddTooth(id);
    Open();
    PredictFromTruth(id);
    LookAtFacial(id);
    ClickAt(id, crowns[id].faPoint);
    ASSERT_EQ(block->GetCurrentTooth(), id);
    const molvra::test::ShownParts parts = molvra::test::CountShownParts(block->GetAxisHandle()->GetParts(), mask);
    EXPECT_GT(parts.shown, 0);
    // The count of shown parts alone would also pass for parts sitting in another renderer.
    EXPECT_EQ(parts.offTheLayer, 0);
    Close();
    scene.NextCase();
  }
}

TEST_F(ToothFeaturesTest, AReleaseUnderFivePixelsFromThePressIsAClick) {
  const ToothID id = FDIToToothID(11);
  AddTooth(id);
  Open();
  PredictFromTruth(id);
  LookAtFacial(id);
  int x, y;
  DisplayOf(id, crowns[id].faPoint, x, y);
  struct Row {
    int dx, dy;
    bool click;
  };
  // Positions are whole pixels: 4.47 and 5 are the nearest either side.
  for (const Row& row : {Row{4, 2, true}, Row{3, 4, false}, Row{5, 0, false}}) {
    SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy);
    // Clears what an accepted click left selected, so each row starts with no tooth.
    scene.Click(5, 5);
    ASSERT_EQ(block->GetCurrentTooth(), kNoTooth);
    scene.Event(x, y);
    scene.manager.MousePress(MOUSE_LEFT);
    scene.Event(x + row.dx, y + row.dy);
    scene.manager.MouseRelease(MOUSE_LEFT);
    // The distance is measured straight: (3, 4) gives exactly 5 and is refused, although neither
    // part reaches 5 by itself. So the limit is exclusive and not taken per axis.
    EXPECT_EQ(block->GetCurrentTooth(), row.click ? id : kNoTooth);
  }
}

TEST_F(ToothFeaturesTest, RightPressWhilePlacingHidesTheMarkersAndForgetsTheTooth) {
  const ToothID id = FDIToToothID(11);
  AddTooth(id);
  Open();
  LookAtFacial(id);
  ClickAt(id, crowns[id].faUpPoint);
  ASSERT_EQ(block->GetPickedPointCount(), 1);
  ASSERT_TRUE(block->GetPointMarker(0)->GetVisibility());
  // The press alone cancels the placement; no release is sent.
  scene.manager.MousePress(MOUSE_RIGHT);
  EXPECT_EQ(block->GetPickedPointCount(), 0);
  EXPECT_EQ(block->GetCurrentTooth(), kNoTooth);
  EXPECT_FALSE(block->GetPointMarker(0)->GetVisibility());
}

TEST_F(ToothFeaturesTest, ShowingBothJawsKeepsTheSelectionAndTheOtherJawAloneClearsIt) {
  const ToothID id = FDIToToothID(11);
  AddTooth(id);
  Open(16);  // the FACC tool of the design stage: the jaw switches reach it there
  PredictFromTruth(id);
  LookAtFacial(id);
  ClickAt(id, crowns[id].faPoint);
  ASSERT_EQ(block->GetCurrentTooth(), id);
  // Tooth 11 stays in view with both jaws and with the upper one alone. Only the lower jaw by
  // itself hides it, and then the selection must go.
  scene.manager.OnArchVisible(kBothArch);
  EXPECT_EQ(block->GetCurrentTooth(), id);
  scene.manager.OnArchVisible(kUpperArch);
  EXPECT_EQ(block->GetCurrentTooth(), id);
  scene.manager.OnArchVisible(kLowerArch);
  EXPECT_EQ(block->GetCurrentTooth(), kNoTooth);
}

TEST_F(ToothFeaturesTest, AfterResetTheToothStaysHighlightedAndAClickStartsANewPlacement) {
  const ToothID id = FDIToToothID(11);
  AddTooth(id);
  Open();
  PredictFromTruth(id);
  LookAtFacial(id);
  ClickAt(id, crowns[id].faPoint);
  // Removes the features but not the selection, so the next click on the same tooth sets a first
  // point.
  block->DeleteSeletedFeature();
  EXPECT_FALSE(Feature(id)->GetIsToothLongAxisExist());
  EXPECT_EQ(block->GetCurrentTooth(), id);
  double colour[3];
  Tooth(id)->GetToothActor()->GetProperty()->GetColor(colour);
  EXPECT_NEAR(colour[0], 0.69, 1e-12);
  EXPECT_FALSE(block->GetFaccArrowActor(id)->GetVisibility());
  ClickAt(id, crowns[id].faUpPoint);
  EXPECT_EQ(block->GetPickedPointCount(), 1);
  HoverAt(id, crowns[id].faPoint);
  ClickAt(id, crowns[id].faPoint);
  EXPECT_TRUE(Feature(id)->GetIsToothLongAxisExist());
}

TEST_F(ToothFeaturesTest, TheFeatureFileIsWrittenOnCloseOnlyAfterAStore) {
  const ToothID id = FDIToToothID(11);
  AddTooth(id);
  const std::string file = scene.folder + kFeatureFile;
  Open();
  Close();
  // Nothing was stored between opening and closing, so no file may appear.
  EXPECT_FALSE(fs::exists(file));
  scene.manager.OpenFunctionBlcok(FB_TOOTH_FEATURES);
  PlaceByHand(id);
  Close();
  ASSERT_TRUE(fs::exists(file));
  // Removed so that finding the file again proves a new write. The next open and close store
  // nothing, yet the file is written: closing does not make the block forget the earlier store.
  fs::remove(file);
  scene.manager.OpenFunctionBlcok(FB_TOOTH_FEATURES);
  Close();
  EXPECT_TRUE(fs::exists(file));
  // What was written reads back.
  Feature(id)->SetIsToothLongAxisExist(false);
  ASSERT_TRUE(scene.data.GetMouthObject()->LoadAngleCalBowData());
  // The flag was cleared just before loading, so it can only be set again by what the file holds.
  EXPECT_TRUE(Feature(id)->GetIsToothLongAxisExist());
}

TEST_F(ToothFeaturesTest, TheUpperFeatureStepShowsOnlyTheUpperTeethWithCrownsAndBoundaryLines) {
  for (int fdi : {11, 12, 41, 42}) AddTooth(FDIToToothID(fdi));
  // Both jaws are made visible first, so that the upper jaw alone is the result of opening the
  // block.
  scene.data.SetVisbleArch(kBothArch);
  Open(7);
  EXPECT_EQ(scene.data.GetVisibleArch(), kUpperArch);
  for (int fdi : {11, 12, 41, 42}) {
    SCOPED_TRACE(fdi);
    ToothObject* tooth = Tooth(FDIToToothID(fdi));
    // Quadrants 1 and 2 are the upper jaw, so upper numbers stay below 30.
    const bool upper = fdi < 30;
    EXPECT_EQ(tooth->GetToothActor()->GetVisibility() != 0, upper);
    EXPECT_EQ(tooth->GetBoundaryLineActor()->GetVisibility() != 0, upper);
    // The displayed mesh must have as many points as the crown, for the lower teeth too, even
    // though they are hidden.
    EXPECT_EQ(tooth->GetToothPolyData()->GetNumberOfPoints(), tooth->GetCrownPolyData()->GetNumberOfPoints());
  }
}

TEST_F(ToothFeaturesTest, ScreenshotOfTheUpperFeaturesWithOneToothSelected) {
  const int teeth[] = {13, 12, 11, 21, 22, 23};
  for (int fdi : teeth) AddTooth(FDIToToothID(fdi));
  // Spread the teeth along x so that they stand side by side.
  for (int k = 0; k < 6; ++k) {
    vtkNew<vtkTransform> place;
    // Places are 9.5 apart from -25, less an amount that depends on the tooth id. Tooth 11 has k =
    // 2 and id 8, and 8 % 7 = 1, so it moves by -25 + 19 - 3.5 = -9.5.
    place->Translate(-25 + 9.5 * k - (3.0 + 0.5 * (FDIToToothID(teeth[k]) % 7)), 0, 0);
    Tooth(FDIToToothID(teeth[k]))->GetCoordinateSystem()->SetMatrix(place->GetMatrix());
    Tooth(FDIToToothID(teeth[k]))->GetCoordinateSystem()->UpdateTransform();
  }
  Init();
  for (int fdi : teeth) PredictFromTruth(FDIToToothID(fdi));
  Open(7);
  const ToothID selected = FDIToToothID(11);
  LookAtFacial(selected, 24.0);
  ClickAt(selected, crowns[selected].faPoint);
  ASSERT_EQ(block->GetCurrentTooth(), selected);
  LookAtFacial(selected, 24.0);
  scene.window->Render();
  // The selected tooth is drawn in its highlight colour and the handle over it.
  int x, y;
  DisplayOf(selected, crowns[selected].faPoint, x, y);
  const std::string path = scene.Screenshot("tooth_features_upper_selected");
  vtkNew<vtkPNGReader> reader;
  reader->SetFileName(path.c_str());
  reader->Update();
  vtkImageData* image = reader->GetOutput();
  int lilac = 0, arrowRed = 0;
  for (int j = 0; j < 480; ++j)
    for (int i = 0; i < 640; ++i) {
      // Reads three bytes per pixel, red, green and blue, and relies on the picture being at least
      // 640 by 480.
      const auto* p = static_cast<unsigned char*>(image->GetScalarPointer(i, j, 0));
      // The lilac is tested by differences between channels, so lit and shaded parts both count:
      // (176, 140, 200) passes, and a grey never does. The red of the arrows is tested by fixed
      // limits instead.
      if (p[2] > p[1] + 40 && p[0] > p[1] + 20) ++lilac;
      if (p[0] > 150 && p[1] < 90 && p[2] < 90) ++arrowRed;
    }
  // The limits are low on purpose of the check: they prove that the tooth and the handle are
  // drawn, not how they look.
  EXPECT_GT(lilac, 500);
  EXPECT_GT(arrowRed, 50);
}

TEST_F(ToothFeaturesTest, TheShippedFeatureButtonsAreReadAndKeptHidden) {
  Init();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    vtkActor* button = block->GetFeatureButton(i);
    ASSERT_NE(button, nullptr);
    // A mesh with cells shows that the button's shape was really read and not just an empty actor
    // made.
    EXPECT_GT(vtkPolyDataMapper::SafeDownCast(button->GetMapper())->GetInput()->GetNumberOfCells(), 10);
    EXPECT_FALSE(button->GetVisibility());
    EXPECT_EQ(button->GetScale()[0], 0.1);
  }
  // A new case reads them again without leaving the old ones behind.
  const int actors = scene.Renderer()->GetActors()->GetNumberOfItems();
  block->ExitFunctionBlock();
  Init();
  EXPECT_EQ(scene.Renderer()->GetActors()->GetNumberOfItems(), actors);
}

// ---- handle edits ----

class FeatureEditsTest : public ToothFeaturesTest {
 protected:
  // An upper central incisor with predicted features, selected by a click.
  ToothFeatureObject* SelectedIncisor(double scale = 1.0) {
    // Extent and Take work on this member, so SelectedIncisor has to run before them.
    id = FDIToToothID(11);
    AddTooth(id, scale);
    // As the wizard does: the prediction first, then the block opens.
    Init();
    PredictFromTruth(id);
    // Open runs Init a second time, and the predicted features have to survive that for the click
    // to select the tooth.
    Open(16);
    EXPECT_NE(block->GetHorizontalLineActor(id), nullptr);
    // The view scale grows with the crown, so the tooth fills the same share of the window at any
    // size.
    LookAtFacial(id, 10.0 * scale);
    ClickAt(id, crowns[id].faPoint);
    EXPECT_EQ(block->GetCurrentTooth(), id);
    return Feature(id);
  }
  void Pixels(const CVector3d& world, int* p) { scene.Display(world, p[0], p[1]); }
  // The crown's extent along the direction, from the centre of its box.
  void Extent(const CVector3d& direction, double& low, double& high) {
    vtkPolyData* crown = Tooth(id)->GetCrownPolyData();
    double c[3];
    crown->GetCenter(c);
    // Start values that the first vertex replaces. An empty crown would leave low above high.
    low = 1e300;
    high = -1e300;
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
      const double x = (CVector3d(crown->GetPoint(i)) - CVector3d(c)).DotVector(direction);
      low = std::min(low, x);
      high = std::max(high, x);
    }
  }
  // Holds copies, because the edits change the feature object in place. The count of line points
  // reveals a line rebuilt with another number of points.
  struct Snapshot {
    CVector3d fa, facc, edge, p0, p1, p2;
    vtkIdType linePoints;
  };
  Snapshot Take() {
    ToothFeatureObject* f = Feature(id);
    // The values must follow the order in which Snapshot declares its fields. Six of them have the
    // same type, so a swap would still compile.
    return {f->GetFAPoint(),
            f->GetToothFACCDirection(),
            f->GetToothEdgeDirection(),
            f->GetPoint(0),
            f->GetPoint(1),
            f->GetPoint(2),
            block->GetFaccLinePolyData(id)->GetNumberOfPoints()};
  }
  static void ExpectSame(const Snapshot& a, const Snapshot& b, double tolerance) {
    // Less-or-equal lets a tolerance of 0 mean exactly equal; a strict comparison would fail even
    // for identical snapshots.
    EXPECT_LE((a.fa - b.fa).Length(), tolerance);
    EXPECT_LE((a.facc - b.facc).Length(), tolerance);
    EXPECT_LE((a.edge - b.edge).Length(), tolerance);
    EXPECT_LE((a.p0 - b.p0).Length(), tolerance);
    EXPECT_LE((a.p1 - b.p1).Length(), tolerance);
    EXPECT_LE((a.p2 - b.p2).Length(), tolerance);
    EXPECT_EQ(a.linePoints, b.linePoints);
  }
  ToothID id = kNoTooth;
};

TEST_F(FeatureEditsTest, AStripDragMovesThePlaneAtMostThirtyAlongTheEdge) {
  // At 20 times the size the crown is about 170 wide, so its middle half reaches about 42.5 either
  // side of the centre. The limit of 30 is then met before the limit that the next test covers.
  ToothFeatureObject* f = SelectedIncisor(20.0);
  const CVector3d fa = f->GetFAPoint(), e = f->GetToothEdgeDirection();
  int last[2], current[2];
  Pixels(fa, last);
  Pixels(fa + e * 50.0, current);
  // Where the last position lies along the edge, as the block reads it.
  double world[3];
  DisplayToWorldAtPointDepth(fa.Data(), scene.view.GetMaskRenderer(), last[0], last[1], world);
  // Whole pixels put the start slightly off the FA point. Each position is limited to 30 before
  // the two are subtracted, so a start at 0.02 gives a move of 29.98.
  const double from = std::clamp((CVector3d(world) - fa).DotVector(e), -30.0, 30.0);
  block->TranslateFaccDirection(current, last);
  EXPECT_NEAR((f->GetFAPoint() - fa).DotVector(e), 30.0 - from, 1e-6);
  EXPECT_EQ(f->GetToothEdgeDirection(), e);
  EXPECT_TRUE(block->GetIsModified());
}

TEST_F(FeatureEditsTest, PointOneMayOnlyMoveInsideTheMiddleHalfOfTheCrown) {
  // 10 wide along the edge: point 1 keeps 2.5 from either end.
  ToothFeatureObject* f = SelectedIncisor(10.0 / 8.5);
  const CVector3d e = f->GetToothEdgeDirection();
  double low, high;
  Extent(e, low, high);
  ASSERT_NEAR(high - low, 10.0, 0.3);
  double c[3];
  Tooth(id)->GetCrownPolyData()->GetCenter(c);
  const double x1 = (f->GetPoint(1) - CVector3d(c)).DotVector(e);
  // The way left for point 1 towards the high end: with the crown from -5 to 5 and point 1 at 0.1,
  // it is 5 - 2.5 - 0.1 = 2.4.
  const double room = high - (high - low) * 0.25 - x1;
  // The step the block reads from the two positions, as it reads it.
  auto along = [&](const int* p) {
    double w[3];
    DisplayToWorldAtPointDepth(f->GetFAPoint().Data(), scene.view.GetMaskRenderer(), p[0], p[1], w);
    return (CVector3d(w) - f->GetFAPoint()).DotVector(e);
  };
  auto slide = [&](double length) {
    int last[2], current[2];
    Pixels(f->GetFAPoint(), last);
    Pixels(f->GetFAPoint() + e * length, current);
    // Worked out before the drag, because an accepted drag moves the FA point that along()
    // measures from.
    const double step = along(current) - along(last);
    block->TranslateFaccDirection(current, last);
    return step;
  };
  const Snapshot before = Take();
  // A step that goes too far is refused as a whole, not shortened to fit, so the features must
  // stay exactly as they were.
  ASSERT_GT(slide(room + 0.4), room);
  ExpectSame(Take(), before, 0.0);
  const double accepted = slide(room - 0.4);
  ASSERT_LT(accepted, room);
  EXPECT_NEAR((f->GetFAPoint() - before.fa).DotVector(e), accepted, 1e-6);
}

TEST_F(FeatureEditsTest, TorqueTurnsOnlyTheFaccDirectionItsArrowAndTheHandle) {
  ToothFeatureObject* f = SelectedIncisor();
  const CVector3d fa = f->GetFAPoint(), e = f->GetToothEdgeDirection(), u = f->GetToothFACCDirection();
  scene.LookAt(fa, e, u, 10.0);
  const Snapshot before = Take();
  vtkNew<vtkMatrix4x4> arrow;
  arrow->DeepCopy(block->GetFaccArrowActor(id)->GetUserMatrix());
  vtkNew<vtkPolyData> horizontal;
  // The line is copied, since an edit could refill the mesh the mapper holds, and the comparison
  // would then be of the mesh with itself.
  horizontal->DeepCopy(vtkPolyDataMapper::SafeDownCast(block->GetHorizontalLineActor(id)->GetMapper())->GetInput());
  // Together with u this spans the plane perpendicular to the edge, so the drag below is a turn of
  // 0.2 radians, about 11.46 degrees, about the edge direction.
  const CVector3d side = u.CrossVector(e);
  int last[2], current[2];
  Pixels(fa + u * 4.0, last);
  Pixels(fa + (u * std::cos(0.2) + side * std::sin(0.2)) * 4.0, current);
  block->RotateFaccDirectionTorque(current, last);

  const Snapshot after = Take();
  // Half a degree is allowed because the drag runs between whole pixels. The values after it must
  // not move at all and are compared exactly.
  EXPECT_NEAR(CCommonMethod::AngleOfTwoVector(after.facc, before.facc), 0.2 * 180 / M_PI, 0.5);
  EXPECT_EQ(after.fa, before.fa);
  EXPECT_EQ(after.edge, before.edge);
  EXPECT_EQ(after.p0, before.p0);
  EXPECT_EQ(after.p1, before.p1);
  EXPECT_EQ(after.linePoints, before.linePoints);
  EXPECT_FALSE(CCommonMethod::isMatrixEqual(arrow, block->GetFaccArrowActor(id)->GetUserMatrix()));
  EXPECT_LT((block->GetAxisHandle()->GetAxis3() - after.facc).Length(), 1e-12);
  vtkPolyData* now = vtkPolyDataMapper::SafeDownCast(block->GetHorizontalLineActor(id)->GetMapper())->GetInput();
  ASSERT_EQ(now->GetNumberOfPoints(), horizontal->GetNumberOfPoints());
  for (vtkIdType i = 0; i < now->GetNumberOfPoints(); ++i)
    EXPECT_EQ(CVector3d(now->GetPoint(i)), CVector3d(horizontal->GetPoint(i)));
}

TEST_F(FeatureEditsTest, TypedAnglesTurnTheEdgeDirectionByTheirSum) {
  ToothFeatureObject* f = SelectedIncisor();
  const CVector3d e0 = f->GetToothEdgeDirection();
  // The panel's field goes to 5, then to 8: it sends the changes.
  block->RotateEdgeDirection(5.0);
  EXPECT_NEAR(CCommonMethod::AngleOfTwoVector(f->GetToothEdgeDirection(), e0), 5.0, 0.05);
  // The argument is a change, not a total: after 5, a further 3 must give 8 degrees from the
  // start.
  block->RotateEdgeDirection(3.0);
  EXPECT_NEAR(CCommonMethod::AngleOfTwoVector(f->GetToothEdgeDirection(), e0), 8.0, 0.05);
  EXPECT_NEAR(f->GetToothEdgeDirection().Length(), 1.0, 1e-12);
}

TEST_F(FeatureEditsTest, TippingWithCoincidingPositionsRebuildsTheLineAndKeepsTheFeatures) {
  ToothFeatureObject* f = SelectedIncisor();
  const Snapshot before = Take();
  vtkPolyData* line = block->GetFaccLinePolyData(id);
  // The rebuilt line has the same points, so only its modification time can show that it was built
  // again.
  const vtkMTimeType built = line->GetMTime();
  int here[2];
  Pixels(f->GetFAPoint() + f->GetToothFACCDirection() * 3.0, here);
  // Equal positions mean a turn by zero. The features are still worked out afresh, so they are
  // compared with a small tolerance.
  block->RotateFaccDirectionTipping(here, here);
  EXPECT_GT(line->GetMTime(), built);
  ExpectSame(Take(), before, 1e-6);
}

TEST_F(FeatureEditsTest, TippingStoresAUnitEdgeDirectionAndAMissedCutChangesNothing) {
  ToothFeatureObject* f = SelectedIncisor();
  const CVector3d fa = f->GetFAPoint(), e = f->GetToothEdgeDirection(), u = f->GetToothFACCDirection();
  // Normal to the plane of the edge and FACC directions, the plane in which the drag below turns.
  const CVector3d n = e.CrossVector(u);
  scene.LookAt(fa, n, u, 10.0);
  int last[2], current[2];
  Pixels(fa + u * 4.0, last);
  Pixels(fa + (u * std::cos(0.15) + e * std::sin(0.15)) * 4.0, current);
  block->RotateFaccDirectionTipping(current, last);
  // The drag asks for 0.15 radians, about 8.6 degrees. The test only demands a clear turn, then
  // checks that the edge direction is still a unit vector perpendicular to the new FACC direction.
  EXPECT_GT(CCommonMethod::AngleOfTwoVector(f->GetToothFACCDirection(), u), 2.0);
  EXPECT_NEAR(f->GetToothEdgeDirection().Length(), 1.0, 1e-12);
  EXPECT_LT(std::abs(f->GetToothEdgeDirection().DotVector(f->GetToothFACCDirection())), 1e-9);

  // The crown moved away from its features: the cut misses it.
  vtkNew<vtkTransform> away;
  away->Translate(0, 0, 60);
  vtkNew<vtkTransformPolyDataFilter> move;
  move->SetInputData(Tooth(id)->GetCrownPolyData());
  move->SetTransform(away);
  move->Update();
  auto shifted = vtkSmartPointer<vtkPolyData>::New();
  shifted->DeepCopy(move->GetOutput());
  Tooth(id)->SetCrownPolyData(shifted);
  // Taken after the crown is swapped and after the first drag, so it holds the state that the
  // missed cut must leave alone, the old line included.
  const Snapshot before = Take();
  block->RotateFaccDirectionTipping(current, last);
  ExpectSame(Take(), before, 0.0);
}

}  // namespace
