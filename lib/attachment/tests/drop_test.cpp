// Drops on a tooth through the block's paste, the add rules of both paths,
// the restore path and refused adds.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <vtkProp3DCollection.h>
#include <vtkPropCollection.h>

#include "attachment/tests/AttachmentFixture.h"

using attachment_test::AttachmentTest;

namespace {

// Adds the means to work out expected points and directions apart from the block, so that its
// results are not checked against its own picker.
class AttachmentDropTest : public AttachmentTest {
 protected:
  // The picked surface point under (x, y) in the tooth's frame, by a picker
  // of the test's own.
  CVector3d PickedInToothFrame(ToothID id, int x, int y) {
    // The pick list holds just this tooth, so nothing in front of it can take the pick. The caller
    // must pass a pixel that lies over the tooth, since a miss is not reported.
    vtkNew<vtkCellPicker> picker;
    picker->PickFromListOn();
    picker->AddPickList(Tooth(id)->GetToothActor());
    picker->Pick(x, y, 0, scene.Renderer());
    double p[3];
    picker->GetPickPosition(p);
    // Pick positions are in the world while adhere points are in the tooth's frame, so the inverse
    // of the tooth's transform, made on a copy, is applied.
    vtkNew<vtkTransform> back;
    back->SetMatrix(ToothTransform(id)->GetMatrix());
    back->Inverse();
    back->TransformPoint(p, p);
    return CVector3d(p);
  }

  // TransformVector leaves out the translation but keeps any scale, so callers that want a pure
  // direction normalise the result.
  static CVector3d Direction(vtkTransform* t, double x, double y, double z) {
    double d[3] = {x, y, z};
    t->TransformVector(d, d);
    return CVector3d(d);
  }
};

// Follows one facial drop through all its effects: the point it adheres to, its orientation, the
// block's lists and renderer, the selection and the plan file.
TEST_F(AttachmentDropTest, BuccalDropGoesToTheFAPointTurnedAlongFACCAndTheNormal) {
  const ToothID tooth = 8;
  // The generated jaws overlap at the front: the lower incisors stand in front
  // of the upper ones, so the upper jaw is worked on alone.
  for (ToothID id = 17; id <= 32; ++id)
    if (ToothObject* other = Tooth(id)) other->GetToothActor()->VisibilityOff();
  LookAtTooth(tooth, FAPoint(tooth), false);
  // Off the FA point on the facial surface, toward the incisal edge (a point
  // toward a neighbour may lie behind it): the FA point is taken instead.
  DropAt("a2", tooth, FAPoint(tooth) + Tooth(tooth)->GetCoordinateSystem()->GetAxis3() * 0.8);
  ASSERT_EQ(Count(), 1);
  AttachmentObject* a = Last(tooth);
  ASSERT_NE(a, nullptr);
  // The drop was aimed 0.8 away along the tooth's third axis, so this fails if the picked point is
  // kept.
  EXPECT_LT((a->GetAdherePoint() - FAPoint(tooth)).Length(), 1e-6);

  // The shape's z follows the surface normal and its x is FACC × normal, which leaves y along the
  // part of FACC that is square to the normal. With FACC (0, 0, 1) and normal (0, -1, 0), x is (1,
  // 0, 0) and y is (0, 0, 1).
  const CVector3d n = VertexNormal(tooth, FAPoint(tooth)).UnitVector();
  const CVector3d facc = Tooth(tooth)->GetToothFeatureObject()->GetToothFACCDirection();
  const CVector3d x = facc.CrossVector(n).UnitVector();
  vtkTransform* placement = a->GetPlacementTransform();
  EXPECT_LT((Direction(placement, 0, 0, 1).UnitVector() - n).Length(), 1e-6);
  EXPECT_LT((Direction(placement, 1, 0, 0).UnitVector() - x).Length(), 1e-6);

  // Last in its list, pickable, drawn; the actor shows edit, placement, tooth.
  EXPECT_EQ(block->GetAttachmentListWithGivenToothID(tooth).back(), a);
  EXPECT_TRUE(block->GetAttachmentPicker()->GetPickList()->IsItemPresent(a->GetActor()));
  EXPECT_TRUE(scene.Renderer()->GetActors()->IsItemPresent(a->GetActor()));
  // The product is tooth × placement × edit, so a shape point meets the edit first and the tooth
  // last. Another order would agree only by chance once the edit is no longer the identity.
  vtkNew<vtkMatrix4x4> expected;
  vtkMatrix4x4::Multiply4x4(ToothTransform(tooth)->GetMatrix(), placement->GetMatrix(), expected);
  vtkMatrix4x4::Multiply4x4(expected, a->GetEditTransform()->GetMatrix(), expected);
  const std::vector<double> shown = Elements(a->GetActor()->GetUserTransform()->GetMatrix());
  const std::vector<double> product = Elements(expected);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(shown[k], product[k], 1e-9) << k;

  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), a);
  EXPECT_TRUE(block->GetAttachmentAxisObject()->IsShown());
  // The upper plan records it from stage 0 and is written at once.
  AttachmentInfoForUI info;
  plan->GetTreatmentPlanObject(kUpperArch)->GetAttachmentInfoForUI(&info);
  ASSERT_EQ(info.items.size(), 1u);
  EXPECT_EQ(info.items[0].toothFDI, ToothIDToFDI(tooth));
  EXPECT_EQ(info.items[0].name, "a2");
  EXPECT_EQ(info.items[0].installStep, 0);
  // Tooth 24 is in the lower jaw, whose plan must get neither a record nor a file from a drop on
  // the upper one.
  EXPECT_EQ(PlanRecords(24), 0);
  // The file already exists, so no mark for a later save may remain.
  EXPECT_FALSE(plan->GetIsSaveTreatmentFile(kUpperArch));
  EXPECT_TRUE(std::filesystem::is_regular_file(PlanFile(kUpperArch)));
  EXPECT_FALSE(std::filesystem::exists(PlanFile(kLowerArch)));
}

// On the lingual side the attachment stays where the mouse hit, unlike a facial drop, which moves
// to the FA point.
TEST_F(AttachmentDropTest, LingualDropKeepsThePickedPoint) {
  const ToothID tooth = 8;
  const CVector3d lingual = LingualVertex(tooth);
  ShowOnly(tooth);
  LookAtTooth(tooth, lingual, true);
  int x = 0, y = 0;
  DropAt("a2", tooth, lingual, &x, &y);
  ASSERT_NE(Last(tooth), nullptr);
  // By now the new attachment covers this pixel. The pick still reaches the tooth because the
  // helper's list leaves the attachment out.
  const CVector3d picked = PickedInToothFrame(tooth, x, y);
  EXPECT_TRUE(block->IsLingualSide(picked, Tooth(tooth)));
  EXPECT_LT((Last(tooth)->GetAdherePoint() - picked).Length(), 1e-6);
}

// Four ways to add nothing: no tooth under the mouse, an empty name, an unknown name and a closed
// block. Closing comes last, since it would hide the reasons tested before it.
TEST_F(AttachmentDropTest, DropsThatFindNothingAddNothing) {
  ShowOnly(8);
  LookAtTooth(8, FAPoint(8), false);
  // PasteAttachment takes no position, so the mouse has to be moved before it is called.
  molvra::test::MoveMouse(scene.interactor, 2, 2);  // a corner of the view: no tooth
  block->Setm_CurSelectAttachmentName("a2");
  block->PasteAttachment();
  DropAt("", 8, FAPoint(8));
  DropAt("zz", 8, FAPoint(8));  // no such shape
  block->CloseFunctionBlock();
  DropAt("a2", 8, FAPoint(8));  // the block is closed
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(PlanRecords(8), 0);
  // A missing file shows that no refused drop triggered a save.
  EXPECT_FALSE(std::filesystem::exists(PlanFile(kUpperArch)));
}

TEST_F(AttachmentDropTest, FACCAlongTheNormalTakesTheFirstAxisSquareToIt) {
  const ToothID tooth = 8;
  const CVector3d n = VertexNormal(tooth, FAPoint(tooth)).UnitVector();
  // FACC parallel to the normal makes their cross product zero, so x cannot come from it. The
  // length of 2 shows that the case must be recognised for a vector that is not a unit one.
  Tooth(tooth)->GetToothFeatureObject()->SetToothFACCDirection(n * 2.0);
  ASSERT_GE(AddAt("a2", tooth, FAPoint(tooth)), 0);
  CVector3d first;
  Tooth(tooth)->GetFirstAxis(first);
  // The fallback takes the tooth's first axis without its part along the normal. With normal (0,
  // 0, 1) and first axis (3, 0, 4) that leaves (3, 0, 0), so x is (1, 0, 0).
  const CVector3d x = (first - n * first.DotVector(n)).UnitVector();
  vtkTransform* placement = Last(tooth)->GetPlacementTransform();
  EXPECT_LT((Direction(placement, 1, 0, 0).UnitVector() - x).Length(), 1e-6);
  EXPECT_LT((Direction(placement, 0, 0, 1).UnitVector() - n).Length(), 1e-6);
}

TEST_F(AttachmentDropTest, RotationRuleThreeTurnsTheRightQuadrantsOnly) {
  const std::pair<ToothID, bool> cases[] = {{5, false},  {8, false},  {9, true},  {12, true},
                                            {20, false}, {24, false}, {25, true}, {28, true}};
  for (const auto& c : cases) {
    // Both kinds go to the same point of the same tooth, so "a2" shows the unturned placement that
    // "a1" is measured against. The order of the two adds decides which is front and which is back
    // in the list below.
    ASSERT_GE(AddAt("a2", c.first, FAPoint(c.first)), 0) << c.first;  // rule 0: never turned
    ASSERT_GE(AddAt("a1", c.first, FAPoint(c.first)), 0) << c.first;
    const auto list = block->GetAttachmentListWithGivenToothID(c.first);
    vtkTransform* plain = list.front()->GetPlacementTransform();
    vtkTransform* ruled = list.back()->GetPlacementTransform();
    // A half turn about the shape's z flips x and y and keeps z and the origin. Teeth marked true
    // expect that turn; for the others both placements must be the same.
    const double sign = c.second ? -1.0 : 1.0;
    EXPECT_LT((Direction(ruled, 1, 0, 0) - Direction(plain, 1, 0, 0) * sign).Length(), 1e-9) << c.first;
    EXPECT_LT((Direction(ruled, 0, 1, 0) - Direction(plain, 0, 1, 0) * sign).Length(), 1e-9) << c.first;
    EXPECT_LT((Direction(ruled, 0, 0, 1) - Direction(plain, 0, 0, 1)).Length(), 1e-9) << c.first;
    double o1[3] = {0, 0, 0}, o2[3] = {0, 0, 0};
    plain->TransformPoint(o1, o1);
    ruled->TransformPoint(o2, o2);
    EXPECT_LT((CVector3d(o1) - CVector3d(o2)).Length(), 1e-9) << c.first;
  }
}

TEST_F(AttachmentDropTest, LingualOnlyFrontKindFollowsItsToothRanges) {
  // "f3": lingual side, front teeth; the automatic rules allow fewer teeth.
  ShowOnly(6);
  LookAtTooth(6, LingualVertex(6), true);
  DropAt("f3", 6, LingualVertex(6));
  EXPECT_EQ(block->GetAttachmentListWithGivenToothID(6).size(), 1u);
  // A negative result is a refusal. The first refused add has the right tooth but the wrong side,
  // the second the right side but the wrong tooth.
  EXPECT_LT(AddAt("f3", 6, FAPoint(6)), 0);        // facial: the wrong side
  EXPECT_LT(AddAt("f3", 4, LingualVertex(4)), 0);  // not a front tooth
  EXPECT_GE(AddAt("f3", 8, LingualVertex(8)), 0);

  std::string kind = "f3";
  // Tooth 6 accepted a drop above but refuses the automatic add. With the FA point on the lingual
  // side, the side cannot be the reason, so the tooth alone decides.
  for (ToothID tooth : {6, 11, 8}) {
    // The automatic add at the FA point, which is put on the lingual side.
    Tooth(tooth)->GetToothFeatureObject()->SetFAPoint(LingualVertex(tooth));
    ToothID id = tooth;
    const int r = block->AddAttachment(kind, id, 0);
    EXPECT_EQ(r >= 0, tooth == 8) << tooth;
  }
  // Tooth 8 holds the add made at a point and the automatic one.
  EXPECT_EQ(block->GetAttachmentListWithGivenToothID(8).size(), 2u);
  EXPECT_TRUE(block->GetAttachmentListWithGivenToothID(11).empty());
}

// An add from a stored placement, with no normal, leaves the current selection and the handle as
// they were.
TEST_F(AttachmentDropTest, RestorePathSelectsNothingAndLogsThePlacement) {
  const ToothID tooth = 9;
  ASSERT_GE(AddAt("a2", tooth, FAPoint(tooth)), 0);
  AttachmentObject* selected = block->Getm_SelectedAttachmentModel();
  vtkSmartPointer<vtkTransform> handle = block->GetAttachmentAxisObject()->GetPlacement();

  auto placement = vtkSmartPointer<vtkTransform>::New();
  // Rotation first, then translation, so the shape's origin lands exactly on the FA point. The
  // default order would rotate the translation too.
  placement->PostMultiply();
  placement->RotateX(30);
  placement->Translate(FAPoint(tooth).Data());
  placement->Update();
  CVector3d point = FAPoint(tooth);
  std::string name = "b1";
  ToothID id = tooth;
  // The level is set for this one add and removed straight after, so it does not reach later tests
  // in the process. Capturing ends before the first assertion, because failure messages printed
  // meanwhile would land in the captured text.
  setenv("LOG_LEVEL", "2", 1);
  testing::internal::CaptureStdout();
  const int r = block->AddAttachment(name, id, &point, nullptr, placement, nullptr, false, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  unsetenv("LOG_LEVEL");
  ASSERT_GE(r, 0);
  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), selected);
  EXPECT_EQ(block->GetAttachmentAxisObject()->GetPlacement(), handle);
  AttachmentObject* restored = Last(tooth);
  EXPECT_FALSE(restored->IsSelected());
  EXPECT_EQ(restored->GetPlacementTransform(), placement);  // shared

  const std::size_t title = out.find("READ AddAttachment transFromOrigToTooth");
  ASSERT_NE(title, std::string::npos) << out;
  // The title line is skipped, then one matrix element is read from each non-empty line. The
  // number starts after "]: " and stod stops at the semicolon, so "]: 0.866025;  " gives 0.866025.
  std::istringstream lines(out.substr(title));
  std::string line;
  std::getline(lines, line);
  std::vector<double> logged;
  while (logged.size() < 16 && std::getline(lines, line)) {
    if (line.empty()) continue;
    const std::size_t colon = line.find("]: ");
    ASSERT_NE(colon, std::string::npos) << line;
    ASSERT_EQ(line.substr(line.size() - 3), ";  ") << line;
    logged.push_back(std::stod(line.substr(colon + 3)));
  }
  const std::vector<double> matrix = Elements(placement->GetMatrix());
  ASSERT_EQ(logged.size(), 16u);
  // Six significant digits, as the console prints numbers.
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(logged[k], matrix[k], 1e-5 * std::max(1.0, std::fabs(matrix[k]))) << k;
}

TEST_F(AttachmentDropTest, OutOfRangeAddIsRefusedAndReported) {
  struct Case {
    LanguageType language;
    std::string text;
  };
  const Case cases[] = {{1, "Failed to add attachment "},
                        {0, "\xE9\x99\x84\xE4\xBB\xB6\xE6\xB7\xBB\xE5\x8A\xA0\xE5\xA4\xB1\xE8\xB4\xA5"}};
  // Counted before any attempt, so an actor left in the renderer by a refused add would show.
  const int actors = scene.Renderer()->GetActors()->GetNumberOfItems();
  for (const Case& c : cases) {
    scene.data.SetLanguageType(c.language);
    // Cleared for each language, so that exactly one message per refused add can be expected.
    log.messages.clear();
    // Here the point is valid and the edit transform alone puts the attachment out of range, so
    // the edit has to be part of the range check.
    auto edit = vtkSmartPointer<vtkTransform>::New();
    edit->Translate(0, 0, 20000);
    CVector3d point = FAPoint(8);
    CVector3d normal = VertexNormal(8, point);
    std::string name = "a2";
    ToothID id = 8;
    EXPECT_EQ(block->AddAttachment(name, id, &point, &normal, nullptr, edit, true, 0), -1);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(block->Getm_SelectedAttachmentModel(), nullptr);
    EXPECT_EQ(scene.Renderer()->GetActors()->GetNumberOfItems(), actors);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].first, "critical");
    EXPECT_EQ(log.messages[0].second, c.text);
  }
  // The restore path too.
  auto far = vtkSmartPointer<vtkTransform>::New();
  // Now the placement itself is out of range, with neither a normal nor an edit given.
  far->Translate(10001, 0, 0);
  CVector3d point = FAPoint(8);
  std::string name = "a2";
  ToothID id = 8;
  EXPECT_EQ(block->AddAttachment(name, id, &point, nullptr, far, nullptr, false, 0), -1);
  EXPECT_EQ(Count(), 0);
  // A refused add must not reach the plan either: no record on the tooth and no file written.
  EXPECT_EQ(PlanRecords(8), 0);
  EXPECT_FALSE(std::filesystem::exists(PlanFile(kUpperArch)));
}

TEST_F(AttachmentDropTest, AddsWithoutAShapeToothOrNameChangeNothing) {
  CVector3d point = FAPoint(8), normal(0, 0, 1);
  // One fault in each case: no name, tooth numbers without a tooth (1 and 40), and a name without
  // a shape. The point and normal are given each time, so they are not what causes the refusal.
  const std::pair<std::string, ToothID> cases[] = {{"", 8}, {"a2", 1}, {"a2", 40}, {"x9", 8}};
  for (const auto& c : cases) {
    std::string name = c.first;
    ToothID id = c.second;
    EXPECT_EQ(block->AddAttachment(name, id, &point, &normal, nullptr, nullptr, true, 0), -1) << c.first;
  }
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), nullptr);
}

}  // namespace
