/*
 * Places pontics in cases built with chosen teeth missing and checks their order, pose, size,
 * seating and reuse. The fixture's Case builds both jaws; switching the pontics on then finds the
 * gaps, places a tooth at each position and seats it against the opposing jaw. The tests read the
 * outcome through the pontic's coordinate system, with Point, Direction and Distance turning local
 * points, axes and crown meshes into world values. Two plain tests check the order and height
 * rules without a case, and the last test renders a scene and samples its pixels.
 */
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "anatomy/PonticTeethObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/PonticJaws.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/TestOutput.h"
#include "tests/support/WindowPicture.h"

namespace fs = std::filesystem;
using namespace molvra::test;

namespace {

std::vector<ToothID> AllBut(const std::vector<ToothID>& missing) {
  std::vector<ToothID> teeth;
  for (ToothID id = 1; id <= 32; ++id)
    if (std::find(missing.begin(), missing.end(), id) == missing.end()) teeth.push_back(id);
  return teeth;
}

// Uses only the upper-left 3x3 part, so the translation drops out while rotation and scale stay.
// The length of a transformed unit axis is therefore the scale along it.
CVector3d Direction(vtkMatrix4x4* m, const CVector3d& v) {
  return CVector3d(m->GetElement(0, 0) * v[0] + m->GetElement(0, 1) * v[1] + m->GetElement(0, 2) * v[2],
                   m->GetElement(1, 0) * v[0] + m->GetElement(1, 1) * v[1] + m->GetElement(1, 2) * v[2],
                   m->GetElement(2, 0) * v[0] + m->GetElement(2, 1) * v[1] + m->GetElement(2, 2) * v[2]);
}

// Includes the translation, unlike Direction, so it suits positions and not axes.
CVector3d Point(ToothObject* tooth, const CVector3d& p) {
  double out[3];
  tooth->GetCoordinateSystem()->GetTransform()->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

// The clearance between two crowns as posed by their transforms. It is signed: overlapping crowns
// give a value below zero, which the overlap and seating tests rely on.
double Distance(ToothObject* a, ToothObject* b) {
  return CPolydataMethods::distance_mesh_2_mesh(a->GetCrownPolyData(), a->GetCoordinateSystem()->GetTransform(),
                                                b->GetCrownPolyData(), b->GetCoordinateSystem()->GetTransform())
      .m_Distance;
}

class PonticTeethTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& dir : m_dirs) fs::remove_all(dir);
  }

  // A case of the two rows without the given teeth, pontics switched on.
  MolvraData& Case(const std::vector<ToothID>& missing, double bite = -10.0) {
    m_dirs.push_back(MakeTempDir("pontics"));
    // Held by pointer so that a returned reference stays valid when a later call grows the vector;
    // the seating test builds two more cases after its first.
    m_cases.push_back(std::make_unique<MolvraData>());
    PonticJawsOptions options;
    options.teeth = AllBut(missing);
    options.bite = bite;
    BuildPonticJaws(*m_cases.back(), m_dirs.back(), options);
    return *m_cases.back();
  }

  // The pontics read the shipped standard teeth; tests that write their own
  // set into the same folder wait until this test is done with it.
  StandardToothFolder m_standardTeeth{StandardToothFolder::Use::kShipped};
  std::vector<std::string> m_dirs;
  std::vector<std::unique_ptr<MolvraData>> m_cases;
};

TEST(PonticOrderTest, GapsAcrossTheMidlineAreFilledFromBothDistalEnds) {
  // Four positions at 4 mm each need exactly 16 mm, so all are kept. A null cap lookup blocks
  // nothing.
  EXPECT_EQ(PonticTeethObject::PonticPositions(6, 11, 16.0, nullptr), (std::vector<ToothID>{8, 9, 7, 10}));
  struct Row {
    const char* what;
    std::vector<ToothID> list;
    // The expected return value: 1 for a single pontic, 0 for several on one side of the midline,
    // 2 for a gap across it. In mode 2 both lists start at the tooth farthest from the midline, so
    // {8, 9, 7, 10} becomes {7, 8} and {10, 9}; in the other modes b stays empty.
    int mode;
    std::vector<ToothID> a, b;
  };
  // Universal numbers: 8 and 9 are FDI 11 and 21, 7 and 10 FDI 12 and 22.
  // Lists come as the gap rules give them, nearest the midline first.
  const Row rows[] = {
      {"one pontic is centred", {5}, 1, {5}, {}},
      {"several on one side, from the mesial end", {7, 6, 5}, 0, {7, 6, 5}, {}},
      {"the two central incisors", {8, 9}, 2, {8}, {9}},
      {"both incisors on each side", {8, 9, 7, 10}, 2, {7, 8}, {10, 9}},
      {"lower, across the midline", {24, 25}, 2, {24}, {25}},
  };
  for (const Row& row : rows) {
    std::vector<ToothID> a, b;
    EXPECT_EQ(PonticTeethObject::PlacingOrder(row.list, a, b), row.mode) << row.what;
    EXPECT_EQ(a, row.a) << row.what;
    EXPECT_EQ(b, row.b) << row.what;
  }
}

// The values fit the first argument less 0.4 times the third, but no less than 0.6 times the
// second: 8.0 - 0.4 * 6.0 = 5.6 is raised to 6.0, while 8.0 - 0.4 * 1.0 = 7.6 stands.
TEST(PonticSeatingTest, TheFirstPassNeverLowersTheCrownBelowSixTenths) {
  EXPECT_DOUBLE_EQ(PonticTeethObject::FirstSeatingHeight(8.0, 10.0, 6.0), 6.0);  // not 5.6
  EXPECT_DOUBLE_EQ(PonticTeethObject::FirstSeatingHeight(8.0, 10.0, 1.0), 7.6);
  EXPECT_DOUBLE_EQ(PonticTeethObject::FirstSeatingHeight(8.0, 10.0, 0.0), 8.0);
}

// One missing premolar between two teeth: centred between them and as wide
// as their distance.
TEST_F(PonticTeethTest, ASingleGapIsCentredAndScaledToItsNeighbours) {
  MolvraData& data = Case({5});
  PonticTeethObject* upper = data.GetPonticTeethObject(kUpperArch);
  upper->SetIsShowPonticTeeth(true);
  ToothObject* pontic = upper->GetPonticTooth(5);
  ASSERT_NE(pontic, nullptr);
  EXPECT_EQ(pontic->GetToothType(), TOOTH_TYPE_PONTIC);
  EXPECT_EQ(upper->GetPonticTooth(6), nullptr);
  MouthObject* mouth = data.GetMouthObject();
  ToothObject* a = mouth->GetToothObject(6);
  ToothObject* b = mouth->GetToothObject(4);
  // Centring is judged by the clearance between crowns, not by the tooth origins: the two sides
  // may differ by less than 0.05 mm.
  const double toA = Distance(a, pontic), toB = Distance(b, pontic);
  EXPECT_LT(std::abs(toA - toB), 0.05) << toA << " " << toB;
  // The crown clearance between the neighbours is the width to fill. With 6 mm to fill and a
  // pontic 7.5 mm wide, for example, the scale would be 0.8.
  const double width = Distance(b, a);
  const double scale =
      Direction(pontic->GetCoordinateSystem()->GetMatrix(), pontic->GetCoordinateSystem()->GetAxis1()).Length();
  EXPECT_NEAR(scale, width / pontic->GetToothWidth(), 1e-6);
  // A closed tooth mesh: the crown with its root.
  EXPECT_GT(pontic->GetToothPolyData()->GetNumberOfCells(), pontic->GetCrownPolyData()->GetNumberOfCells());
  EXPECT_GT(pontic->GetBoundaryLinePolyData()->GetNumberOfPoints(), 8);
  // Standing in the gap, crown towards the opposing jaw.
  const CVector3d centre = Point(pontic, pontic->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN));
  const CVector3d left = a->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN);
  const CVector3d right = b->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN);
  EXPECT_GT(centre[0], std::min(left[0], right[0]));
  EXPECT_LT(centre[0], std::max(left[0], right[0]));
  // Upper crowns point along -y, so the third axis must have a negative y part; a positive one
  // would mean a tooth standing upside down.
  EXPECT_LT(Direction(pontic->GetCoordinateSystem()->GetMatrix(), pontic->GetCoordinateSystem()->GetAxis3())[1], 0.0);
}

// Neighbours that overlap would give a negative width: the pontic would be
// turned inside out. It takes the gap's share instead.
TEST_F(PonticTeethTest, OverlappingNeighboursDoNotMirrorThePontic) {
  MolvraData& data = Case({5});
  PonticTeethObject* upper = data.GetPonticTeethObject(kUpperArch);
  upper->SetIsShowPonticTeeth(true);
  ToothObject* pontic = upper->GetPonticTooth(5);
  ASSERT_NE(pontic, nullptr);
  MouthObject* mouth = data.GetMouthObject();
  ToothObject* six = mouth->GetToothObject(6);
  const double gap = Distance(mouth->GetToothObject(4), six);
  // Shifts tooth 6 by 1 mm more than the clearance. The assertion after it makes sure the crowns
  // really overlap before the placing is tested.
  six->GetCoordinateSystem()->GetTransform()->Translate(-(gap + 1.0), 0.0, 0.0);
  ASSERT_LT(Distance(mouth->GetToothObject(4), six), 0.0);

  // The gap's share handed to the placing. The scale has to come from this value, because the
  // measured clearance is now negative.
  const float width = 6.0f;
  upper->PlacePonticTooth(5, -1, -1, CVector3d(1, 0, 0), width, vtkSmartPointer<vtkTransform>::New(), 1);
  vtkMatrix4x4* m = pontic->GetCoordinateSystem()->GetMatrix();
  // A mirrored pose has a negative determinant. The length check below could not tell, since a
  // length carries no sign.
  EXPECT_GT(m->Determinant(), 0.0);
  EXPECT_NEAR(Direction(m, pontic->GetCoordinateSystem()->GetAxis1()).Length(), width / pontic->GetToothWidth(), 1e-6);
}

// The inclination about the arch: the placed across-the-arch axis leaves the
// horizontal by the table's angle.
TEST_F(PonticTeethTest, PonticsAreInclinedByTheirPosition) {
  struct Row {
    ToothID missing;
    double degrees;
  };
  const Row rows[] = {{5, 3.0}, {3, 15.0}, {30, 30.0}, {28, 3.0}};  // FDI 14, 16, 46, 45
  for (const Row& row : rows) {
    MolvraData& data = Case({row.missing});
    PonticTeethObject* pontics = data.GetPonticTeethObject(GetArchTypeOfTooth(row.missing));
    pontics->SetIsShowPonticTeeth(true);
    ToothObject* pontic = pontics->GetPonticTooth(row.missing);
    ASSERT_NE(pontic, nullptr) << row.missing;
    const auto& points = pontics->GetStandardFeatures().at(row.missing);
    const CVector3d lowest = points.at("BuccalLowest");
    // Perpendicular to both the line from BuccalLowest to FAUp and the first axis, hence the
    // direction across the arch. It is built in the pontic's own frame and turned into the world
    // afterwards.
    const CVector3d h =
        (points.at("FAUp") - lowest).UnitVector().CrossVector(pontic->GetCoordinateSystem()->GetAxis1());
    // Made unit length again because the matrix also scales. The arcsine of the y part is then the
    // angle to the horizontal: 15 degrees shows as a y part of about 0.259. The absolute value
    // leaves out the side to which the tooth leans.
    const CVector3d across = Direction(pontic->GetCoordinateSystem()->GetMatrix(), h).UnitVector();
    EXPECT_NEAR(std::asin(std::abs(across[1])) * 180.0 / M_PI, row.degrees, 0.01) << row.missing;
  }
}

// Against an opposing jaw that reaches into the pontic's place: lowered,
// then moved towards the roots until clear or 3 mm further.
TEST_F(PonticTeethTest, SeatingClearsTheOpposingJawWithinThreeMillimetres) {
  // The default bite of -10 keeps the jaws apart, so this pontic shows the pose without any
  // seating. Its gingival point is the reference from which the moves at deeper bites are
  // measured.
  MolvraData& apart = Case({5});
  apart.GetPonticTeethObject(kUpperArch)->SetIsShowPonticTeeth(true);
  ToothObject* free = apart.GetPonticTeethObject(kUpperArch)->GetPonticTooth(5);
  ASSERT_NE(free, nullptr);
  const CVector3d lowest = apart.GetPonticTeethObject(kUpperArch)->GetStandardFeatures().at(5).at("BuccalLowest");
  const CVector3d unseated = Point(free, lowest);

  struct Row {
    double bite;
    bool clear;
  };
  for (const Row& row : {Row{1.0, true}, Row{4.0, false}}) {
    MolvraData& data = Case({5}, row.bite);
    PonticTeethObject* upper = data.GetPonticTeethObject(kUpperArch);
    upper->SetIsShowPonticTeeth(true);
    ToothObject* pontic = upper->GetPonticTooth(5);
    ASSERT_NE(pontic, nullptr);
    std::vector<ToothObject*> opposing;
    upper->FindOpposingTeeth(5, Point(pontic, pontic->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN)), opposing);
    ASSERT_EQ(opposing.size(), 3u);
    double least = 1.0;
    for (ToothObject* other : opposing) least = std::min(least, Distance(other, pontic));
    // The gingival point only moves with the pose: towards the roots (+y
    // for the upper jaw), and by more than the 3 mm of the later passes once
    // the bite is too deep.
    const CVector3d moved = Point(pontic, lowest) - unseated;
    EXPECT_NEAR(moved[0], 0.0, 1e-6) << row.bite;
    EXPECT_NEAR(moved[2], 0.0, 1e-6) << row.bite;
    EXPECT_GT(moved[1], 0.0) << row.bite;
    // An overlap of up to 0.1 mm still counts as clear. The bound on the move is 6.2 mm: 3 mm for
    // the later passes and 3.2 mm of room for the first lowering.
    if (row.clear) {
      EXPECT_GE(least, -0.1) << row.bite;
      EXPECT_LT(moved[1], 3.0 + 0.4 * 8) << row.bite;
    } else {
      EXPECT_LT(least, -0.1) << row.bite;
      EXPECT_GT(moved[1], 3.0) << row.bite;
    }
  }
}

// Missing central incisors: a gap across the midline, one pontic on each
// side of it.
TEST_F(PonticTeethTest, MissingCentralIncisorsGetOnePonticOnEachSide) {
  MolvraData& data = Case({8, 9});
  PonticTeethObject* upper = data.GetPonticTeethObject(kUpperArch);
  upper->SetIsShowPonticTeeth(true);
  ToothObject* right = upper->GetPonticTooth(8);
  ToothObject* left = upper->GetPonticTooth(9);
  ASSERT_NE(right, nullptr);
  ASSERT_NE(left, nullptr);
  MouthObject* mouth = data.GetMouthObject();
  const double lateralRight = mouth->GetToothObject(7)->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN)[0];
  const double lateralLeft = mouth->GetToothObject(10)->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN)[0];
  // World x grows from tooth 7 to tooth 10, so pontic 8 must lie below the midpoint of these two
  // and pontic 9 above it.
  const double midline = (lateralRight + lateralLeft) / 2;
  const double x8 = Point(right, right->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN))[0];
  const double x9 = Point(left, left->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN))[0];
  EXPECT_GT(x8, lateralRight);
  EXPECT_LT(x8, midline);
  EXPECT_GT(x9, midline);
  EXPECT_LT(x9, lateralLeft);
}

// The adjustment of a gap of two: the first pontic is moved along the arch
// by its distance to the second and its edge brought to the second's height.
TEST_F(PonticTeethTest, TheAdjustmentClosesAndLevelsAGapOfTwo) {
  MolvraData& data = Case({8, 9});
  PonticTeethObject* upper = data.GetPonticTeethObject(kUpperArch);
  upper->SetIsShowPonticTeeth(true);
  ToothObject* first = upper->GetPonticTooth(8);
  ToothObject* second = upper->GetPonticTooth(9);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Pulls the first pontic away and out of level, so that the adjustment has both a gap to close
  // and a height to correct.
  first->GetCoordinateSystem()->GetTransform()->Translate(-2.0, 1.0, 0.0);
  const CVector3d edge = upper->GetStandardFeatures().at(8).at("FAUp");
  const CVector3d before = Point(first, edge);
  // Taken before the adjustment, because the shift along x must equal this value. The clearance
  // afterwards need not be zero, as the nearest points of two crowns may not lie along the arch
  // direction; the last check asks only that it shrinks.
  const double gap = Distance(first, second);
  ASSERT_GT(gap, 0.2);
  upper->AdjustAdjacentPontics({8, 9}, CVector3d(1, 0, 0));
  const CVector3d after = Point(first, edge);
  EXPECT_NEAR(after[0] - before[0], gap, 1e-9);
  EXPECT_NEAR(after[1], Point(second, upper->GetStandardFeatures().at(9).at("FAUp"))[1], 1e-9);
  EXPECT_LT(Distance(first, second), gap);
}

// Given a list of four positions, the adjustment must leave each pose as the placing made it. The
// poses are deep copied first, so that a change to a pontic's own matrix cannot alter the
// reference too.
TEST_F(PonticTeethTest, AGapOfFourGetsNoAdjustment) {
  MolvraData& data = Case({6, 7, 8, 9});
  PonticTeethObject* upper = data.GetPonticTeethObject(kUpperArch);
  upper->SetIsShowPonticTeeth(true);
  std::vector<vtkSmartPointer<vtkMatrix4x4>> before;
  for (ToothID id : {6, 7, 8, 9}) {
    ASSERT_NE(upper->GetPonticTooth(id), nullptr) << id;
    before.push_back(vtkSmartPointer<vtkMatrix4x4>::New());
    before.back()->DeepCopy(upper->GetPonticTooth(id)->GetCoordinateSystem()->GetMatrix());
  }
  upper->AdjustAdjacentPontics({6, 7, 8, 9}, CVector3d(1, 0, 0));
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(
        CCommonMethod::isMatrixEqual(before[i], upper->GetPonticTooth(6 + i)->GetCoordinateSystem()->GetMatrix()));
}

// Universal numbers of facing teeth add up to 33, so 28 meets 5. The lookup starts from the
// pontic's placed centre, which is why the pontic has to exist before it is called.
TEST_F(PonticTeethTest, ALowerPonticIsSeatedAgainstTheUpperTeeth) {
  MolvraData& data = Case({28});
  PonticTeethObject* lower = data.GetPonticTeethObject(kLowerArch);
  lower->SetIsShowPonticTeeth(true);
  ToothObject* pontic = lower->GetPonticTooth(28);
  ASSERT_NE(pontic, nullptr);
  std::vector<ToothObject*> opposing;
  lower->FindOpposingTeeth(28, Point(pontic, pontic->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN)), opposing);
  std::vector<ToothID> ids;
  for (ToothObject* tooth : opposing) ids.push_back(tooth->GetToothID());
  // Tooth 5 stands over 28; then its neighbours in the upper jaw's order.
  EXPECT_EQ(ids, (std::vector<ToothID>{5, 4, 6}));
}

// Switching off keeps the pontics but hides them and marks them invalid, so GetPonticTooth gives
// null while the earlier pointers still work. Switching on again must bring back the same objects
// in the same pose instead of building new ones.
TEST_F(PonticTeethTest, OffHidesThePonticsAndOnReusesThem) {
  MolvraData& data = Case({5, 12});
  PonticTeethObject* upper = data.GetPonticTeethObject(kUpperArch);
  upper->SetIsShowPonticTeeth(true);
  ToothObject* five = upper->GetPonticTooth(5);
  ToothObject* twelve = upper->GetPonticTooth(12);
  ASSERT_NE(five, nullptr);
  ASSERT_NE(twelve, nullptr);
  auto placed = vtkSmartPointer<vtkMatrix4x4>::New();
  placed->DeepCopy(five->GetCoordinateSystem()->GetMatrix());

  upper->SetIsShowPonticTeeth(false);
  EXPECT_EQ(upper->GetPonticTooth(5), nullptr);
  EXPECT_EQ(five->GetToothActor()->GetVisibility(), 0);
  EXPECT_FALSE(twelve->GetIsValid());

  upper->SetIsShowPonticTeeth(true);
  EXPECT_EQ(upper->GetPonticTooth(5), five);
  EXPECT_EQ(upper->GetPonticTooth(12), twelve);
  EXPECT_EQ(five->GetToothActor()->GetVisibility(), 1);
  EXPECT_TRUE(CCommonMethod::isMatrixEqual(placed, five->GetCoordinateSystem()->GetMatrix()));

  // A pulled-out tooth counts as missing: its gap grows to two pontics, the
  // one already built among them.
  data.GetMouthObject()->GetToothObject(13)->SetIsPullOut(true);
  // The pontics are already on; the repeated call makes the gaps be worked out anew, now with 12
  // and 13 between teeth 11 and 14.
  upper->SetIsShowPonticTeeth(true);
  EXPECT_NE(upper->GetPonticTooth(13), nullptr);
  EXPECT_EQ(upper->GetPonticTooth(12), twelve);
}

// Two separate reasons for an empty position: a cap standing there, and no standard points to
// place a tooth by. Position 5 shows that a capped gap does not hold back the other gaps of the
// jaw.
TEST_F(PonticTeethTest, PositionsWithoutStandardPointsAndCappedGapsGetNone) {
  MolvraData& data = Case({5, 12});
  PonticTeethObject* upper = data.GetPonticTeethObject(kUpperArch);
  ASSERT_TRUE(data.GetSproutHatObject()->AddSproutHat(12, {11, 13}));
  upper->SetIsShowPonticTeeth(true);
  EXPECT_NE(upper->GetPonticTooth(5), nullptr);
  EXPECT_EQ(upper->GetPonticTooth(12), nullptr);

  PonticTeethObject* lower = data.GetPonticTeethObject(kLowerArch);
  lower->Clear();  // no standard points at all
  // The lower row was complete until here; pulling out 28 opens a position that a pontic would
  // otherwise fill.
  data.GetMouthObject()->GetToothObject(28)->SetIsPullOut(true);
  lower->SetIsShowPonticTeeth(true);
  EXPECT_EQ(lower->GetPonticTooth(28), nullptr);
}

// Pontics in two gaps of the upper jaw, seated against a lower jaw that
// reaches up into their place; seen from the facial side.
TEST_F(PonticTeethTest, ScreenshotOfPonticsSeatedInTwoGaps) {
  MolvraData& data = Case({5, 12}, 1.5);
  vtkNew<vtkRenderWindow> window;
  window->SetSize(720, 360);
  window->SetOffScreenRendering(1);
  vtkNew<vtkRenderer> renderer;
  renderer->SetBackground(0.1, 0.1, 0.2);
  window->AddRenderer(renderer);
  MouthObject* mouth = data.GetMouthObject();
  for (ToothID id = 1; id <= 32; ++id)
    if (ToothObject* tooth = mouth->GetToothObject(id)) {
      tooth->GetToothActor()->VisibilityOn();
      tooth->GetToothActor()->GetProperty()->SetColor(0.9, 0.9, 0.85);
      renderer->AddActor(tooth->GetToothActor());
    }
  PonticTeethObject* upper = data.GetPonticTeethObject(kUpperArch);
  upper->SetRenderer(renderer);
  upper->SetIsShowPonticTeeth(true);
  std::vector<ToothObject*> pontics = {upper->GetPonticTooth(5), upper->GetPonticTooth(12)};
  for (ToothObject* pontic : pontics) {
    ASSERT_NE(pontic, nullptr);
    pontic->GetToothActor()->GetProperty()->SetColor(0.2, 0.5, 1.0);
  }
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->SetPosition(68, -5, 200);
  camera->SetFocalPoint(68, -5, 0);
  camera->SetViewUp(0, 1, 0);
  // The reset keeps the viewing direction but works out the distance from the view angle. The zoom
  // narrows that angle, so it has to come afterwards or the reset would cancel it.
  renderer->ResetCamera();
  camera->Zoom(2.2);
  window->Render();
  const vtkSmartPointer<vtkImageData> picture =
      molvra::test::SaveWindowPicture(window, "pontics_seated_in_two_gaps.png");

  // Where each gap was, the pontic's blue shows; the lower teeth below it
  // stay their own colour.
  vtkImageData* image = picture;
  for (ToothObject* pontic : pontics) {
    double box[6];
    pontic->GetToothActor()->GetBounds(box);
    // Aims 30 percent up from the lowest y, which is in the crown because upper crowns point down,
    // and at the largest z, the side facing the camera.
    const double centre[3] = {(box[0] + box[1]) / 2, box[2] + 0.3 * (box[3] - box[2]), box[5]};
    renderer->SetWorldPoint(centre[0], centre[1], centre[2], 1.0);
    renderer->WorldToDisplay();
    const double* display = renderer->GetDisplayPoint();
    int blue = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const auto* p = static_cast<unsigned char*>(
            image->GetScalarPointer(static_cast<int>(display[0]) + dx, static_cast<int>(display[1]) + dy, 0));
        // Neither the teeth nor the background can pass: the teeth have less blue than red, and
        // the background's 0.2 against 0.1 is a difference of only about 26 of 255. The pontic's
        // 1.0 against 0.2 is about 204 in full light.
        if (p[2] > p[0] + 60) ++blue;
      }
    // The sampled square has 9 by 9 = 81 pixels, so up to 20 of them may miss, for instance at a
    // highlight.
    EXPECT_GT(blue, 60) << pontic->GetToothID();
  }
  // The upper jaw shows its placement markers.
  EXPECT_EQ(upper->GetMarkerCollection()->GetNumberOfItems(), 6);
}

}  // namespace
