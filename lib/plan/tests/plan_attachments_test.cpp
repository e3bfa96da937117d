// The plan's attachment records against the attachment block: their stage
// ranges as attachments are added and deleted, the attachments each shown
// stage holds, the ranges fitted to a shorter plan, and the meshes placed at
// a stage for the print.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <list>

#include <vtkCubeSource.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkTriangleFilter.h>

#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/AttatchmentList.h"
#include "korvel/CPolydataMethods.h"
#include "plan/AttachmentInfoForPrint.h"
#include "plan/AttachmentInfoForUI.h"
#include "plan/tests/PlanFixture.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticMovementCase.h"

namespace plan_test {
namespace {

// The first three are upper teeth. The lower one shows that the upper plan leaves the other jaw's
// attachments alone.
constexpr ToothID kTooth = 6;
constexpr ToothID kOtherTooth = 11;
constexpr ToothID kThirdTooth = 4;
constexpr ToothID kLowerTooth = 24;

// A half-open stage range: the attachment is on from `install` up to, but not including,
// `uninstall`. {3, 6} is on at stages 3, 4 and 5.
struct Range {
  int install, uninstall;
  bool operator==(const Range& o) const { return install == o.install && uninstall == o.uninstall; }
};

// Lets a failed comparison print the ranges instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Range& r) { return out << r.install << " ... " << r.uninstall; }

// A 1 x 1 x 0.5 block with a corner at the origin of its frame.
vtkSmartPointer<vtkPolyData> Shape() {
  vtkNew<vtkCubeSource> cube;
  cube->SetBounds(0, 1, 0, 1, 0, 0.5);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(cube->GetOutputPort());
  // The filter runs only on Update(); without it the output would be an empty mesh.
  triangles->Update();
  // The smart pointer takes its own reference, so the mesh outlives the local filter.
  return triangles->GetOutput();
}

// The synthetic case in a 3-D view with the real attachment block, whose
// shape library holds a few kinds, and both plans wired to it.
class PlanAttachmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    molvra::test::MovementCaseOptions options;
    options.teeth = UpperTeeth();
    for (ToothID id : LowerTeeth()) options.teeth.push_back(id);
    molvra::test::BuildMovementCase(scene.data, scene.folder, "case_2600", options);
    mouth = scene.data.GetMouthObject();
    block = scene.Register(new AttachmentFB);
    const std::string shapes = scene.folder + "shapes/";
    std::filesystem::create_directories(shapes);
    // Each name gets the same block shape, so any difference between kinds in the tests comes from
    // the name alone. The files must be written before LoadFromFolder() reads the folder.
    for (const char* name : {"a1", "e3", "f1", "F1", "f3", "g3", "g4"}) {
      std::ofstream out(shapes + name + ".dat", std::ios::binary);
      CPolydataMethods::WritepdInToFile(out, Shape(), 0);
    }
    block->Initialized();
    block->Getm_AttatchmentRepositoryPtr()->LoadFromFolder(shapes);
    // Both plans share one mouth and one attachment block, so what a plan clears or restores has
    // to be told apart by jaw.
    for (TreatmentPlanObject* p : {&upper, &lower}) {
      p->SetData(&scene.data, mouth);
      p->SetAttachmentFB(block);
      p->SetIsLocal(true);
      p->ResetPlan();
      p->SetArchVisible(kBothArch);
    }
  }

  // A plan of the upper jaw: kTooth moves 3 mm (12 stages), then 2 mm (8 more).
  void BuildTwentyStages() {
    // The first node is taken before any move and records the start. Each later AddNode() captures
    // the placement left by the Shift() before it, and GenerateStages() then fills in the stages.
    // An ASSERT failing here returns from this helper only, not from the test.
    upper.AddNode();
    Shift(kTooth, 3.0);
    upper.AddNode();
    Shift(kTooth, 2.0);
    upper.AddNode();
    ASSERT_TRUE(upper.GenerateStages());
    ASSERT_EQ(upper.GetStepNum(), 20);
  }
  // Works from the tooth's present frame, so calls add up: 3 mm and then 2 mm leave the tooth 5 mm
  // from its start. With PostMultiply() the shift runs along the outer axes, not the tooth's own.
  void Shift(ToothID id, double x) {
    vtkNew<vtkTransform> t;
    t->PostMultiply();
    t->Concatenate(mouth->GetToothObject(id)->GetCoordinateSystem()->GetMatrix());
    t->Translate(x, 0, 0);
    t->Update();
    mouth->GetToothObject(id)->GetCoordinateSystem()->SetMatrix(t->GetMatrix());
  }
  // Adds an attachment the way a restore does, and returns it.
  AttachmentObject* Add(ToothID tooth, std::string name) {
    vtkNew<vtkTransform> placement;
    // PostMultiply() makes the calls apply in the order written: turn by 30 degrees about z, then
    // move to `point`.
    placement->PostMultiply();
    placement->RotateZ(30);
    placement->Translate(2.0, -1.0, 0.5);
    auto edit = vtkSmartPointer<vtkTransform>::New();
    edit->PostMultiply();
    // Stretching one axis only makes the order of edit and placement matter, because a turn and an
    // uneven scale do not commute.
    edit->Scale(2.0, 1.0, 1.0);
    CVector3d point(2.0, -1.0, 0.5);
    ToothID id = tooth;
    EXPECT_GE(
        block->AddAttachment(name, id, &point, nullptr, placement, edit, false, static_cast<AttachmentPositionType>(0)),
        0);
    // The newest attachment is taken from the back of the tooth's list; null means that the tooth
    // has none.
    const std::list<AttachmentObject*> list = block->GetAttachmentListWithGivenToothID(tooth);
    return list.empty() ? nullptr : list.back();
  }
  // Adds it while the stage is shown and records it in the plan.
  AttachmentObject* AddAtStage(TreatmentPlanObject& p, int stage, ToothID tooth, const std::string& name = "a1") {
    // RecordAttaStep() is given no stage, so the stage must be shown first: the recorded range
    // depends on it.
    p.RecoveryStage(stage, nullptr);
    AttachmentObject* a = Add(tooth, name);
    p.RecordAttaStep(tooth, false);
    return a;
  }
  // Deletes it while the stage is shown, as the block's delete does.
  void DeleteAtStage(TreatmentPlanObject& p, int stage, AttachmentObject* a) {
    // `a` must still be on the tooth once this stage is shown. The plan is told first, while the
    // pointer still refers to a live attachment; after the block's delete it must not be used.
    p.RecoveryStage(stage, nullptr);
    p.DeleteAtta(a);
    block->DeleteAttachment(a);
  }
  // The ranges come in the order of the plan's records, which the expected lists below rely on.
  std::vector<Range> Ranges(const TreatmentPlanObject& p) {
    AttachmentInfoForUI info;
    p.GetAttachmentInfoForUI(&info);
    std::vector<Range> ranges;
    for (const AttachmentEntryForUI& e : info.items) ranges.push_back({e.installStep, e.uninstallStep});
    return ranges;
  }
  std::size_t AttachmentsOn(ToothID tooth) { return block->GetAttachmentListWithGivenToothID(tooth).size(); }

  // Declared before the plans and so destroyed after them: they hold pointers into its data.
  molvra::test::BlockScene scene{"plan_attachments"};
  MouthObject* mouth = nullptr;
  AttachmentFB* block = nullptr;
  TreatmentPlanObject upper{kUpperArch};
  TreatmentPlanObject lower{kLowerArch};
};

TEST_F(PlanAttachmentTest, AnAttachmentAddedAtAStageIsOnFromStageZeroToThatStage) {
  BuildTwentyStages();
  AttachmentObject* a = AddAtStage(upper, 4, kTooth);
  // Added at stage 4, it is on through that stage, so the exclusive end is 5.
  EXPECT_EQ(Ranges(upper), (std::vector<Range>{{0, 5}}));
  AttachmentInfoForUI info;
  upper.GetAttachmentInfoForUI(&info);
  EXPECT_EQ(info.count, 1);
  EXPECT_EQ(info.items[0].toothFDI, ToothIDToFDI(kTooth));
  EXPECT_EQ(info.items[0].name, "a1");

  DeleteAtStage(upper, 2, a);
  // Deleting at 2 takes it off up to and including that stage, so the range now starts at 3.
  EXPECT_EQ(Ranges(upper), (std::vector<Range>{{3, 5}}));

  // Shown again, then deleted at its last stage: the record goes.
  upper.RecoveryStage(4, nullptr);
  // The next line takes back() of this list, which must not be empty.
  ASSERT_EQ(AttachmentsOn(kTooth), 1u);
  DeleteAtStage(upper, 4, block->GetAttachmentListWithGivenToothID(kTooth).back());
  // Deleting at 4 would move the start to 5, equal to the end. An empty range is not kept.
  EXPECT_TRUE(Ranges(upper).empty());
  EXPECT_FALSE(upper.HasAttachments());
}

TEST_F(PlanAttachmentTest, EachStageHoldsTheAttachmentsOfItsRange) {
  BuildTwentyStages();
  AttachmentObject* a = AddAtStage(upper, 5, kTooth);  // 0 ... 6
  DeleteAtStage(upper, 2, a);                          // 3 ... 6
  ASSERT_EQ(Ranges(upper), (std::vector<Range>{{3, 6}}));
  AddAtStage(upper, 20, kOtherTooth);  // the last stage shown: 0 ... 21, on at every stage
  // Stage 20 is included: stages run from 0, the start, to the stage count.
  for (int stage = 0; stage <= 20; ++stage) {
    upper.RecoveryStage(stage, nullptr);
    EXPECT_EQ(AttachmentsOn(kTooth), stage >= 3 && stage <= 5 ? 1u : 0u) << stage;
    EXPECT_EQ(AttachmentsOn(kOtherTooth), 1u) << stage;
  }
}

TEST_F(PlanAttachmentTest, AWholePlanAttachmentDeletedAtAStageIsOffFromThere) {
  BuildTwentyStages();
  Add(kTooth, "a1");
  // Records what is on the jaw now as a whole-plan range, 0 ... 9999, whatever the plan's length.
  upper.DetectAttaBeforeOpenTreatment(kUpperArch);
  ASSERT_EQ(Ranges(upper), (std::vector<Range>{{0, 9999}}));
  DeleteAtStage(upper, 7, block->GetAttachmentListWithGivenToothID(kTooth).back());
  EXPECT_EQ(Ranges(upper), (std::vector<Range>{{8, 9999}}));
  // Ends at stage 0, where the attachment is off, so the jaw is bare for the detection that
  // follows.
  for (int stage : {8, 20, 0}) {
    upper.RecoveryStage(stage, nullptr);
    EXPECT_EQ(AttachmentsOn(kTooth), stage >= 8 ? 1u : 0u) << stage;
  }

  upper.DetectAttaBeforeOpenTreatment(kUpperArch);  // nothing on the jaw at stage 0
  EXPECT_TRUE(Ranges(upper).empty());
  Add(kTooth, "a1");
  upper.DetectAttaBeforeOpenTreatment(kUpperArch);
  DeleteAtStage(upper, 20, block->GetAttachmentListWithGivenToothID(kTooth).back());
  // The range would start at 21, past the last stage 20, so the record is dropped even though its
  // end is 9999.
  EXPECT_TRUE(Ranges(upper).empty());
}

TEST_F(PlanAttachmentTest, RecordsAreFittedToAShorterPlan) {
  BuildTwentyStages();
  Add(kThirdTooth, "a1");
  upper.DetectAttaBeforeOpenTreatment(kUpperArch);  // 0 ... 9999
  AttachmentObject* b = AddAtStage(upper, 17, kTooth);
  DeleteAtStage(upper, 13, b);  // 14 ... 18
  AttachmentObject* c = AddAtStage(upper, 15, kOtherTooth);
  DeleteAtStage(upper, 4, c);  // 5 ... 16
  ASSERT_EQ(Ranges(upper), (std::vector<Range>{{0, 9999}, {14, 18}, {5, 16}}));

  // Takes away the last 8 stages. The stages are generated again before the clamp, which fits the
  // records to the new count of 12.
  upper.RemoveNode(2);
  ASSERT_TRUE(upper.GenerateStages());
  ASSERT_EQ(upper.GetStepNum(), 12);
  upper.ClampAttachmentSteps();
  // With 12 as the last stage, ends are cut to 13: {5, 16} becomes {5, 13}. {14, 18} starts past
  // the plan and goes. The whole-plan end 9999 is kept.
  EXPECT_EQ(Ranges(upper), (std::vector<Range>{{0, 9999}, {5, 13}}));
}

TEST_F(PlanAttachmentTest, OnlySomeKindsCountAsInstalledAtAStage) {
  BuildTwentyStages();
  const struct {
    const char* name;
    bool counts;
  } rows[] = {{"f1", false}, {"f3", false}, {"F1", true}, {"e3", true}};
  // The kind name is case-sensitive: "f1" does not count and "F1" does.
  for (const auto& row : rows) {
    upper.DetectAttaBeforeOpenTreatment(kUpperArch);
    // Each round starts clean: the block empties the upper jaw, and the detection after it then
    // leaves no records.
    block->DeleteAttachment(ArchType(kUpperArch));
    upper.DetectAttaBeforeOpenTreatment(kUpperArch);
    ASSERT_FALSE(upper.HasAttachments());
    AttachmentObject* a = AddAtStage(upper, 9, kTooth, row.name);
    DeleteAtStage(upper, 5, a);  // installed at 6
    EXPECT_EQ(upper.IsAttachmentTInstallStep(6), row.counts) << row.name;
    // The stage before the install does not count for any kind.
    EXPECT_FALSE(upper.IsAttachmentTInstallStep(5)) << row.name;
  }
}

TEST_F(PlanAttachmentTest, APlanMadeFromThePresentTeethCarriesOnlyItsJawsAttachments) {
  AttachmentObject* a = Add(kTooth, "a1");
  Add(kLowerTooth, "a1");
  // Copied by value, because clearing the attachments below may end the life of `a`.
  const CVector3d adhere = a->GetAdherePoint();
  BuildTwentyStages();
  upper.DetectAttaBeforeOpenTreatment(kUpperArch);
  AttachmentInfoForUI info;
  upper.GetAttachmentInfoForUI(&info);
  ASSERT_EQ(info.count, 1);
  EXPECT_EQ(info.items[0].toothFDI, ToothIDToFDI(kTooth));
  EXPECT_EQ(info.items[0].installStep, 0);
  EXPECT_EQ(info.items[0].uninstallStep, 9999);

  // Taken off and put back by a stage, the attachment keeps its adhere point.
  upper.AutoClearAtta();
  EXPECT_EQ(AttachmentsOn(kTooth), 0u);
  EXPECT_EQ(AttachmentsOn(kLowerTooth), 1u);
  // The attachment is built again from the plan's record, not from the one that was taken off.
  upper.RecoveryStage(3, nullptr);
  ASSERT_EQ(AttachmentsOn(kTooth), 1u);
  EXPECT_EQ((block->GetAttachmentListWithGivenToothID(kTooth).back()->GetAdherePoint() - adhere).Length(), 0.0);
}

TEST_F(PlanAttachmentTest, ThePrintMeshIsPlacedByEditThenPlacementThenTheStage) {
  BuildTwentyStages();
  // Added at the last stage, all three get the range 0 ... 21 and are therefore on at stage 7.
  AttachmentObject* a = AddAtStage(upper, 20, kTooth, "a1");
  AddAtStage(upper, 20, kOtherTooth, "g3");
  AddAtStage(upper, 20, kThirdTooth, "g4");
  const int stage = 7;
  upper.RecoveryStage(stage, nullptr);

  vtkNew<vtkTransform> expected;
  expected->PostMultiply();
  // Under PostMultiply() the first matrix applies first. The fixture's edit takes the corner (1,
  // 1, 0.5) to (2, 1, 0.5), and its placement takes that to about (3.23, 0.87, 1.0); the stage's
  // matrix comes last.
  expected->Concatenate(a->GetEditTransform()->GetMatrix());
  expected->Concatenate(a->GetPlacementTransform()->GetMatrix());
  expected->Concatenate(upper.GetToothStageMatrix(kTooth, stage));
  // The corner opposite the origin is used because scaling and turning would leave the origin
  // corner where it is.
  double corner[3] = {1, 1, 0.5}, placed[3];
  expected->TransformPoint(corner, placed);

  // The live pass must come first, since clearing the jaw leaves just the records for the second.
  for (bool live : {true, false}) {
    SCOPED_TRACE(live ? "shown attachments" : "records only");
    if (!live) upper.AutoClearAtta();  // the records keep their own copies
    std::vector<AttachmentInfoForPrint> out;
    upper.GetAttachmentInfo(stage, &out);
    ASSERT_EQ(out.size(), 3u);
    std::map<ToothID, bool> cut;
    for (const AttachmentInfoForPrint& info : out) cut[info.toothId] = info.isCutIntoTooth;
    // Collected in a map, so the order of the output does not matter. Of these kinds, "g3" and
    // "g4" are cut into the tooth and "a1" is not.
    EXPECT_EQ(cut, (std::map<ToothID, bool>{{kTooth, false}, {kOtherTooth, true}, {kThirdTooth, true}}));
    const AttachmentInfoForPrint& mine =
        *std::find_if(out.begin(), out.end(), [](const auto& i) { return i.toothId == kTooth; });
    // Searches for the vertex nearest to the expected corner, so the mesh's point order is free.
    // The large start value makes an empty mesh fail.
    double best = 1e9;
    for (vtkIdType k = 0; k < mine.shape->GetNumberOfPoints(); ++k) {
      double p[3];
      mine.shape->GetPoint(k, p);
      best = std::min(best, std::sqrt(vtkMath::Distance2BetweenPoints(p, placed)));
    }
    EXPECT_LT(best, 1e-9);
  }
}

}  // namespace
}  // namespace plan_test
