// Removing attachments and copying the selected one.
#include "attachment/tests/AttachmentFixture.h"

using attachment_test::AttachmentTest;

namespace {

class AttachmentRemovalTest : public AttachmentTest {
 protected:
  AttachmentObject* Add(const std::string& kind, ToothID id) {
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A refused add is
    // therefore reported here, but the test goes on with whatever Last() finds.
    EXPECT_GE(AddAt(kind, id, FAPoint(id)), 0) << kind << " " << id;
    return Last(id);
  }
  // Adds it and records it in its jaw's plan, as a drop does.
  AttachmentObject* AddRecorded(const std::string& kind, ToothID id) {
    AttachmentObject* a = Add(kind, id);
    plan->RecordAttaStep(id, true);
    return a;
  }
};

TEST_F(AttachmentRemovalTest, DeletingTheOnlyAttachmentOfAToothRemovesItsEntry) {
  AttachmentObject* a = AddRecorded("a2", 8);
  Add("b1", 20);
  // The smart pointer keeps the actor alive past the deletion, so the lookups below compare a
  // valid address. The attachment itself is not touched again after the call.
  vtkSmartPointer<vtkActor> actor = a->GetActor();
  block->DeleteAttachment(a);
  // The tooth's key has to go as well; an empty list left in the map would still count as 1.
  EXPECT_EQ(block->GetWholeAttachmentsOnToothInfoMap().count(8), 0u);
  EXPECT_TRUE(block->GetAttachmentListWithGivenToothID(8).empty());
  EXPECT_FALSE(block->GetAttachmentPicker()->GetPickList()->IsItemPresent(actor));
  EXPECT_FALSE(scene.Renderer()->GetActors()->IsItemPresent(actor));
  EXPECT_EQ(Count(), 1);
  // The caller tells the plan.
  EXPECT_EQ(PlanRecords(8), 1);
  EXPECT_FALSE(plan->GetIsSaveTreatmentFile(kUpperArch));
}

TEST_F(AttachmentRemovalTest, DeletingAnotherAttachmentClearsTheSelection) {
  AttachmentObject* first = Add("a2", 8);
  AttachmentObject* second = Add("a3", 9);
  // Adding selects the new attachment, so the one deleted next is not the selected one.
  ASSERT_EQ(block->Getm_SelectedAttachmentModel(), second);
  block->DeleteAttachment(first);
  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), nullptr);
  EXPECT_FALSE(block->GetAttachmentAxisObject()->IsShown());
  // The cast names the pointer overload among the several DeleteAttachment functions; null must
  // leave the registry as it is.
  block->DeleteAttachment(static_cast<AttachmentObject*>(nullptr));
  EXPECT_EQ(Count(), 1);
}

TEST_F(AttachmentRemovalTest, JawDeletionTakesOnlyThatJaw) {
  Add("a2", 8);
  Add("a2", 9);
  Add("a2", 24);
  // The value for both jaws matches no single jaw, so it removes nothing; it is not a way to
  // delete everything.
  block->DeleteAttachment(kBothArch);
  EXPECT_EQ(Count(), 3);
  // Tooth 24 is in the lower jaw, so the count drops from 3 to 2.
  block->DeleteAttachment(kLowerArch);
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(block->GetAttachmentListWithGivenToothID(24).empty());
  block->DeleteAttachment(kUpperArch);
  EXPECT_EQ(Count(), 0);
}

TEST_F(AttachmentRemovalTest, SelectedDeletionTellsThePlanFirst) {
  AddRecorded("a2", 8);
  AttachmentObject* selected = AddRecorded("a2", 24);
  // The last one added is selected, which makes the lower jaw the one expected to change.
  ASSERT_EQ(block->Getm_SelectedAttachmentModel(), selected);
  // Unlike the overload that takes an attachment, this one updates the plan and writes its file
  // itself.
  block->DeleteAttachment();
  EXPECT_TRUE(plan->GetIsSaveTreatmentFile(kLowerArch));
  EXPECT_FALSE(plan->GetIsSaveTreatmentFile(kUpperArch));
  EXPECT_EQ(PlanRecords(24), 0);
  EXPECT_EQ(PlanRecords(8), 1);
  // Only the lower plan, which changed, is written.
  EXPECT_TRUE(std::filesystem::is_regular_file(PlanFile(kLowerArch)));
  EXPECT_FALSE(std::filesystem::exists(PlanFile(kUpperArch)));
  EXPECT_EQ(Count(), 1);
  block->DeleteAttachment();  // nothing selected now
  EXPECT_EQ(Count(), 1);
}

TEST_F(AttachmentRemovalTest, DeleteAllTellsThePlanOncePerAttachmentAndFlagsBothJaws) {
  AddRecorded("a2", 8);
  AddRecorded("b2", 8);
  AddRecorded("a2", 25);
  ASSERT_EQ(PlanRecords(8) + PlanRecords(25), 3);
  block->DeleteAllAttachment();
  EXPECT_EQ(PlanRecords(8) + PlanRecords(25), 0);
  // Recording alone does not set this flag, as the first test shows, so both flags must come from
  // the deletion.
  EXPECT_TRUE(plan->GetIsSaveTreatmentFile(kUpperArch));
  EXPECT_TRUE(plan->GetIsSaveTreatmentFile(kLowerArch));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), nullptr);
}

TEST_F(AttachmentRemovalTest, CopyKeepsTheSelectionsRecordAndAnEmptySelectionKeepsTheCopy) {
  AttachmentObject* a = Add("c2", 8);
  block->CopyNewAttachment();
  std::shared_ptr<AttachmentObject> copy = block->GetCopiedAttachment();
  ASSERT_NE(copy, nullptr);
  // With the flag cleared, the next drop pastes the copy instead of adding by name.
  EXPECT_FALSE(block->GetAddByNameFlag());
  EXPECT_EQ(copy->GetName(), "c2");
  EXPECT_EQ(copy->GetToothObject(), Tooth(8));
  EXPECT_EQ(Elements(copy->GetPlacementTransform()->GetMatrix()), Elements(a->GetPlacementTransform()->GetMatrix()));
  // The copy is data only and is not yet part of the scene.
  EXPECT_EQ(copy->GetActor(), nullptr);

  // A paste sets the add-by-name flag again; a copy without selection keeps
  // both the flag and the earlier copy.
  LookAtTooth(9, FAPoint(9), false);
  DropAt("a2", 9, FAPoint(9));
  ASSERT_TRUE(block->GetAddByNameFlag());
  block->Setm_SelectedAttachmentModel(nullptr);
  block->CopyNewAttachment();
  // Compares the pointers: the earlier copy is kept as the same object, not rebuilt.
  EXPECT_EQ(block->GetCopiedAttachment(), copy);
  EXPECT_TRUE(block->GetAddByNameFlag());
}

TEST_F(AttachmentRemovalTest, PastedCopyKeepsItsTurnMovedToTheNewPoint) {
  AttachmentObject* a = Add("c2", 8);
  block->CopyNewAttachment();
  const CVector3d p = FAPoint(8) + Tooth(8)->GetCoordinateSystem()->GetAxis1() * 0.5;
  // Along the same normal the copy only moves by the adhere-point difference.
  CVector3d point = p;
  // The normal is taken at the original FA point, not at p. The mesh normal at p could differ and
  // would turn the copy, hiding the pure shift.
  CVector3d normal = VertexNormal(8, FAPoint(8));
  std::string name = "c2";
  ToothID id = 8;
  ASSERT_GE(block->AddAttachment(name, id, &point, &normal, nullptr, nullptr, true, 0), 0);
  const std::vector<double> before = Elements(a->GetPlacementTransform()->GetMatrix());
  const std::vector<double> after = Elements(Last(8)->GetPlacementTransform()->GetMatrix());
  const CVector3d shift = p - FAPoint(8);
  // In row order the offsets are elements 3, 7 and 11, and k / 4 picks the coordinate: k = 7 takes
  // shift[1]. Element 15 also has k % 4 == 3 and is kept out by k < 12. All other elements must be
  // unchanged.
  for (int k = 0; k < 16; ++k)
    EXPECT_NEAR(after[k], before[k] + (k % 4 == 3 && k < 12 ? shift[k / 4] : 0.0), 1e-9) << k;
}

TEST_F(AttachmentRemovalTest, PullingOutAToothTellsThePlanAndDeletesItsAttachments) {
  AddRecorded("a2", 8);
  AddRecorded("b2", 8);
  ASSERT_EQ(PlanRecords(8), 2);
  // Both attachments are still recorded at this point; the pull-out has to clear the records as
  // well as the registry, which deleting a given attachment does not do.
  block->OnPullOutTooth(Tooth(8));
  EXPECT_EQ(PlanRecords(8), 0);
  EXPECT_EQ(Count(), 0);
}

}  // namespace
