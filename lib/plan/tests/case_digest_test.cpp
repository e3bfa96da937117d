// The test digest of an open case: two digests of the same state agree, and
// a change shows as the first difference, named in words.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>

#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>

#include "attachment/AttachmentFB.h"
#include "attachment/SetIprFB.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/BlockScene.h"
#include "tests/support/CaseDigest.h"
#include "tests/support/SyntheticCase.h"

namespace {

using molvra::test::CaseDigest;

// Holds a case with the IPR, attachment and plan blocks registered, whose teeth are shown in the
// scene, so that a digest has content from each of them to compare.
class CaseDigestTest : public ::testing::Test {
 protected:
  CaseDigestTest() : scene("digest") {}
  void SetUp() override {
    ipr = scene.Register(new SetIprFB);
    scene.Register(new AttachmentFB);
    scene.Register(new TreatmentPlanFB);
    molvra::test::SyntheticCaseOptions options;
    options.jawTriangles = 500;
    options.toothResolution = 2;
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_2600", options);
    // Ids run over both jaws, and those without a tooth in the case are skipped.
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = scene.data.GetMouthObject()->GetToothObject(id)) scene.Show(tooth);
  }
  CaseDigest Take() { return CaseDigest::Take(scene.manager); }

  molvra::test::BlockScene scene;
  SetIprFB* ipr = nullptr;
};

TEST_F(CaseDigestTest, TheSameStateAgreesAndAChangeIsNamedInWords) {
  const CaseDigest before = Take();
  EXPECT_EQ(before.FirstDifference(Take(), molvra::test::kDigestAll), "");
  // Two empty digests would agree as well, so the equality above counts only if something was
  // recorded.
  ASSERT_FALSE(before.CaseProps().empty());

  struct Row {
    const char* change;
    std::function<void()> make;
    unsigned sections;
    std::string starts;
  };
  const Row rows[] = {
      {"a tooth moved",
       [&] {
         // Ids here run from 1 to 32, while the digest words use two-digit FDI numbers: tooth 9 is
         // reported as 21, and teeth 5 and 6 below as 14 and 13.
         CoordinateSystem* frame = scene.data.GetMouthObject()->GetToothObject(9)->GetCoordinateSystem();
         auto moved = vtkSmartPointer<vtkMatrix4x4>::New();
         moved->DeepCopy(frame->GetMatrix());
         moved->SetElement(0, 3, moved->GetElement(0, 3) + 0.5);
         frame->SetMatrix(moved);
       },
       molvra::test::kDigestToothPlaces, "tooth 21's transform: row 0 is ("},
      {"an IPR value set",
       [&] {
         ipr->SetSingleStepIPRList(2, new std::list<IPRValueInfo>{{2, 5, 6, 0.3}}, kUpperArch);
       },
       molvra::test::kDigestIpr, "the IPR of tooth 14/13 at stage 2 (IPR): missing before, there after"},
  };
  for (const Row& row : rows) {
    // Changes are not undone between rows, so each row takes its own digest first; compared with
    // the one from the start, the second row would also contain the moved tooth.
    const CaseDigest earlier = Take();
    row.make();
    const std::string d = earlier.FirstDifference(Take(), row.sections);
    // Only the beginning is compared, which leaves the matrix numbers after the opening bracket
    // out of the expectation.
    EXPECT_EQ(d.substr(0, row.starts.size()), row.starts) << row.change << ": " << d;
    // Sections not asked for are not compared.
    EXPECT_EQ(earlier.FirstDifference(Take(), molvra::test::kDigestRenderers), "") << row.change;
  }
}

}  // namespace
