// Automatic placement by treatment template on the full synthetic case.
#include <set>
#include <tuple>

#include "attachment/AttatchmentList.h"
#include "attachment/AutoAttachmentFactory.h"
#include "attachment/tests/EditingFixture.h"
#include "core/LibraryTables.h"

namespace attachment_test {
namespace {

using Entry = std::pair<ToothID, std::string>;

class AttachmentRulesTest : public EditingTest {
 protected:
  // Reads the entries straight from the rule object, so the tests compare the placement with the
  // table and not with a second copy of it. at() throws on a type code that has no name, which
  // fails the test instead of dropping the entry.
  static std::multiset<Entry> Table(int type) {
    AutoAttachmentFactory factory;
    std::unique_ptr<AutoAttachmentSetting> rules(factory.CreateAutoAttachmentSetting(AutoAttachmentType(type)));
    std::multiset<Entry> out;
    for (const AutoAttachmentPaseInfo& e : rules->GetAttachmentRules())
      out.insert({e.toothId, AttachmentTypeCodes().at(e.attachmentType)});
    return out;
  }
  // A multiset, because the order of placing does not matter but repeats do: a second run must
  // show each pair twice.
  std::multiset<Entry> Placed() const {
    std::multiset<Entry> out;
    for (const auto& entry : block->GetWholeAttachmentsOnToothInfoMap())
      for (AttachmentObject* a : entry.second) out.insert({entry.first, a->GetName()});
    return out;
  }

  // Where the canine adjustment must leave the moved attachment: the tooth's
  // surface point nearest the last target, all taken before the moves.
  CVector3d ExpectedAfterAdjustment(ToothID tooth, AttachmentObject* anchor, AttachmentObject* moved) {
    // A corner of the shape's bounding box on its top face (largest z), taken in the shape's own
    // frame and then carried to the world by the actor's transform.
    const auto corner = [](AttachmentObject* a, bool maxX, bool maxY) {
      double b[6];
      a->GetPolyData()->GetBounds(b);
      double p[3] = {maxX ? b[1] : b[0], maxY ? b[3] : b[2], b[5]};
      a->GetActor()->GetUserTransform()->TransformPoint(p, p);
      return CVector3d(p);
    };
    // The two canines mirror each other in x. On tooth 6 the button's corner has the smallest x
    // and the hook's the largest; on tooth 11 it is the other way round. In y it is the button's
    // smallest and the hook's largest on both.
    const bool left = tooth == 11;
    const CVector3d p1 = corner(anchor, left, false), p2 = corner(moved, !left, true);
    const double d = (p1 - p2).Length();
    // Needs two distinct corners, since d is the divisor.
    const CVector3d u = (p1 - p2) / d;
    const CVector3d e = World(tooth, moved->GetAdherePoint());
    CVector3d first;
    Tooth(tooth)->GetFirstAxis(first);
    const CVector3d f = WorldDirection(tooth, first).UnitVector();
    const CVector3d g =
        WorldDirection(tooth, Tooth(tooth)->GetToothFeatureObject()->GetToothFACCDirection()).UnitVector();
    // Along u the steps add up to 1.1 d + 0.15, so a gap of 2 moves the target by 2.35. To this
    // come 1.2 along the first axis and 1.2 against the FACC direction. The target starts from the
    // adhere point, not from the corner.
    const CVector3d last = e + u * (d / 2) + u * (0.6 * d) + f * 1.2 - g * 1.2 + u * 0.1 + u * 0.05;
    // The sum is in world coordinates, while adhere points are kept in the tooth's frame, so it is
    // converted before snapping.
    return NearestOnTooth(tooth, ToToothFrame(tooth, last));
  }
};

// The synthetic case has no second molars (teeth 2, 15, 18 and 31): their
// entries are skipped. Every other entry passes its kind's side and tooth
// tests on this case.
std::multiset<Entry> WithoutMissingTeeth(std::multiset<Entry> table) {
  // erase() returns the next element, so the loop header has no increment; advancing an erased
  // iterator would be undefined.
  for (auto it = table.begin(); it != table.end();)
    it = (it->first == 2 || it->first == 15 || it->first == 18 || it->first == 31) ? table.erase(it) : std::next(it);
  return table;
}

TEST_F(AttachmentRulesTest, EachTemplatePlacesItsTableAndARunAgainPlacesItAgain) {
  // Sizes of the full tables, before the entries of missing teeth are taken out.
  const std::size_t sizes[7] = {20, 24, 24, 16, 14, 16, 12};
  for (int t = 0; t <= 6; ++t) {
    const std::multiset<Entry> table = Table(t);
    EXPECT_EQ(table.size(), sizes[t]) << t;
    // Templates add to what is there, so each one has to start from an empty registry.
    block->DeleteAllAttachment();
    block->AutoAddAttachment(AutoAttachmentType(t));
    const std::multiset<Entry> expected = WithoutMissingTeeth(table);
    EXPECT_EQ(Placed(), expected) << t;
    block->AutoAddAttachment(AutoAttachmentType(t));
    std::multiset<Entry> twice = expected;
    // The second run neither replaces nor skips existing attachments: a pair expected once is now
    // expected twice.
    twice.insert(expected.begin(), expected.end());
    EXPECT_EQ(Placed(), twice) << t;
  }
}

TEST_F(AttachmentRulesTest, ATemplateRecordsEveryPlacedEntryInItsJawsPlanFile) {
  block->AutoAddAttachment(AUTO_ATTACHMENT_UNIVERSAL);
  // The table is used unfiltered and each tooth must have exactly one record. The test therefore
  // relies on this template naming none of the missing teeth and no tooth twice.
  for (const Entry& e : Table(AUTO_ATTACHMENT_UNIVERSAL)) {
    AttachmentObject* a = Last(e.first);
    ASSERT_NE(a, nullptr) << e.first;
    const auto written = FilePlacements(GetArchTypeOfTooth(e.first), e.first);
    ASSERT_EQ(written.size(), 1u) << e.first;
    EXPECT_TRUE(Near(written[0], Elements(a->GetPlacementTransform()->GetMatrix()), 1e-9)) << e.first;
  }
}

TEST_F(AttachmentRulesTest, AValueOutsideTheTemplatesPlacesAndSavesNothing) {
  // The values next to the valid range of 0 to 6 on either side.
  for (int type : {7, -1}) {
    const int renders = renderCount;
    block->AutoAddAttachment(AutoAttachmentType(type));
    EXPECT_EQ(Count(), 0) << type;
    EXPECT_FALSE(std::filesystem::exists(PlanFile(kUpperArch))) << type;
    EXPECT_FALSE(std::filesystem::exists(PlanFile(kLowerArch))) << type;
    // An unknown template must return before the closing steps too, so not even a render may
    // happen.
    EXPECT_EQ(renderCount, renders) << type;
  }
}

TEST_F(AttachmentRulesTest, PulledOutTeethAreSkippedAndOnlyAJawThatGotOneIsSaved) {
  std::multiset<Entry> expected;
  // Teeth above 16 belong to the lower jaw. All those the template names are pulled out, so the
  // lower jaw gets nothing and no file.
  for (const Entry& e : Table(AUTO_ATTACHMENT_UNIVERSAL))
    if (e.first > 16)
      Tooth(e.first)->SetIsPullOut(true);
    else
      expected.insert(e);
  block->AutoAddAttachment(AUTO_ATTACHMENT_UNIVERSAL);
  EXPECT_EQ(Placed(), expected);
  EXPECT_TRUE(std::filesystem::exists(PlanFile(kUpperArch)));
  EXPECT_FALSE(std::filesystem::exists(PlanFile(kLowerArch)));
}

TEST_F(AttachmentRulesTest, MolarDistalizationMovesEachUpperCaninesNewestHookNextToItsNewestButton) {
  // The same entries placed by hand first: the template's own come out the
  // same, and its adjustment takes the newest of each.
  std::map<ToothID, CVector3d> expected;
  for (const auto& [tooth, hook] : std::vector<std::pair<ToothID, std::string>>{{6, "e1"}, {11, "e2"}}) {
    std::string button = "a2", name = hook;
    ToothID id = tooth;
    ASSERT_GE(block->AddAttachment(button, id, 3), 0);
    AttachmentObject* anchor = Last(tooth);
    ASSERT_GE(block->AddAttachment(name, id, 2), 0);
    // Computed while the pair still stands where it was added. The template's own pair starts from
    // the same places, so the target holds for it too.
    expected[tooth] = ExpectedAfterAdjustment(tooth, anchor, Last(tooth));
  }
  block->AutoAddAttachment(AUTO_ATTACHMENT_MOLAR_DISTALIZATION);
  for (const auto& [tooth, point] : expected) {
    const auto list = block->GetAttachmentListWithGivenToothID(tooth);
    // The pair placed by hand and then the template's pair, in that order; the newest hook is the
    // last.
    ASSERT_EQ(list.size(), 4u) << tooth;
    AttachmentObject* moved = list.back();
    // Makes sure that the last one is the hook and not the button, or the distance below would be
    // checked on the wrong attachment.
    ASSERT_NE(moved->GetName(), "a2");
    EXPECT_LT((moved->GetAdherePoint() - point).Length(), 1e-6) << tooth;
    // The older pair stays where the hand put it.
    EXPECT_GT((list.front()->GetAdherePoint() - point).Length(), 0.1) << tooth;
    const auto written = FilePlacements(kUpperArch, tooth);
    // The hand-made pair was never recorded in the plan, so the file holds the template's two. The
    // last must show the placement after the move, not the one it was first recorded with.
    ASSERT_EQ(written.size(), 2u) << tooth;
    EXPECT_TRUE(Near(written.back(), Elements(moved->GetPlacementTransform()->GetMatrix()), 1e-9)) << tooth;
  }
}

TEST_F(AttachmentRulesTest, AClosedBlockPlacesNothingButStillAdjustsSavesAndRenders) {
  std::string button = "a2", hook = "e1";
  ToothID tooth = 6;
  ASSERT_GE(block->AddAttachment(button, tooth, 3), 0);
  AttachmentObject* anchor = Last(6);
  ASSERT_GE(block->AddAttachment(hook, tooth, 2), 0);
  AttachmentObject* moved = Last(6);
  // Recorded before the move, so the file check at the end shows that the adjustment brings an
  // existing record up to date.
  plan->RecordAttaStep(6, false);
  const CVector3d expected = ExpectedAfterAdjustment(6, anchor, moved);
  // Closed only after the pair is in place, because a closed block takes no new attachments.
  block->CloseFunctionBlock();
  const int renders = renderCount;
  block->AutoAddAttachment(AUTO_ATTACHMENT_MOLAR_DISTALIZATION);
  // Still the hand-made pair alone, which is now the newest button and hook of the tooth and so
  // the one adjusted.
  EXPECT_EQ(Count(), 2);
  EXPECT_LT((moved->GetAdherePoint() - expected).Length(), 1e-6);
  EXPECT_GT(renderCount, renders);
  const auto written = FilePlacements(kUpperArch, 6);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(Near(written[0], Elements(moved->GetPlacementTransform()->GetMatrix()), 1e-9));
}

TEST_F(AttachmentRulesTest, ACanineWhoseHookWasRefusedIsNotAdjusted) {
  // A shape library without "e2": the hook of tooth 11 is refused.
  const std::string shapes = MouthObject::GetExePath(true) + "attachments/";
  const std::string partial = scene.folder + "../shapes/";
  std::filesystem::create_directories(partial);
  // Copies every shape but one, so the refusal below has no other cause than the missing "e2".
  for (const auto& file : std::filesystem::directory_iterator(shapes))
    if (file.path().filename() != "e2.dat")
      std::filesystem::copy(file.path(), partial + file.path().filename().string());
  block->Getm_AttatchmentRepositoryPtr()->LoadFromFolder(partial);
  // Confirms that loading replaced the library: an "e2" left from the first load would make the
  // test pass nothing useful.
  ASSERT_LT(block->Getm_AttatchmentRepositoryPtr()->FindIndexByName("e2"), 0);
  ASSERT_GE(block->Getm_AttatchmentRepositoryPtr()->FindIndexByName("e1"), 0);

  std::string button = "a2", hook = "e1";
  ToothID tooth = 6;
  ASSERT_GE(block->AddAttachment(button, tooth, 3), 0);
  AttachmentObject* anchor = Last(6);
  ASSERT_GE(block->AddAttachment(hook, tooth, 2), 0);
  const CVector3d expected6 = ExpectedAfterAdjustment(6, anchor, Last(6));
  // The pair served to compute the target; removing it leaves the template's own attachments as
  // the only ones on the teeth.
  block->DeleteAllAttachment();
  block->AutoAddAttachment(AUTO_ATTACHMENT_MOLAR_DISTALIZATION);

  const auto canine11 = block->GetAttachmentListWithGivenToothID(11);
  // The button is placed before the hook is refused and stays. With no hook there is no pair, and
  // the button must not be taken for one.
  ASSERT_EQ(canine11.size(), 1u);
  EXPECT_EQ(canine11.front()->GetName(), "a2");
  // The refusal on tooth 11 must not stop the adjustment of tooth 6.
  EXPECT_LT((Last(6)->GetAdherePoint() - expected6).Length(), 1e-6);
}

TEST_F(AttachmentRulesTest, AHookWhoseCornerMeetsTheButtonsCornerIsLeftWhereItIs) {
  std::string button = "a2", hook = "e1";
  ToothID tooth = 6;
  ASSERT_GE(block->AddAttachment(button, tooth, 3), 0);
  AttachmentObject* anchor = Last(6);
  ASSERT_GE(block->AddAttachment(hook, tooth, 2), 0);
  AttachmentObject* moved = Last(6);
  // The hook's corner (largest x and y, top) put on the button's (smallest x
  // and y, top): no direction to move along.
  const auto corner = [](AttachmentObject* a, bool maxXY) {
    double b[6];
    a->GetPolyData()->GetBounds(b);
    double p[3] = {maxXY ? b[1] : b[0], maxXY ? b[3] : b[2], b[5]};
    a->GetPlacementTransform()->TransformPoint(p, p);
    return CVector3d(p);
  };
  // Both attachments sit on the same tooth, so their placements share a frame and the corners can
  // be subtracted directly.
  const CVector3d shift = corner(anchor, false) - corner(moved, true);
  // Makes the translation act after the existing placement, along the tooth's axes. In VTK's
  // default order it would act first, along the shape's own axes, and the corners would not meet.
  moved->GetPlacementTransform()->PostMultiply();
  moved->GetPlacementTransform()->Translate(shift.Data());
  moved->GetPlacementTransform()->Update();
  const auto held = Elements(moved->GetPlacementTransform()->GetMatrix());
  // Keeps the template from adding a fresh pair, which would be adjusted in place of this one.
  block->CloseFunctionBlock();
  block->AutoAddAttachment(AUTO_ATTACHMENT_MOLAR_DISTALIZATION);
  // With the corners together the distance is 0, and dividing by it would put non-finite values in
  // the matrix; the hook has to keep the placement held above.
  EXPECT_TRUE(Near(Elements(moved->GetPlacementTransform()->GetMatrix()), held, 1e-12));
}

}  // namespace
}  // namespace attachment_test
