// The IPR display action of the workbench reaches the real IPR block: its
// labels show and hide in the view.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <list>
#include <vector>

#include <vtkActor.h>
#include <vtkActor2DCollection.h>
#include <vtkMatrix4x4.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>

#include "ActionManager.h"
#include "MainWindow.h"
#include "attachment/SetIprFB.h"
#include "core/FunctionBlockManager.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"
#include "workbench_fixture.h"

namespace {

// Puts one IPR value into a loaded upper plan, so that the test can look for its text in the
// renderer. SetUp builds a case, writes a plan file, loads it through the treatment plan block and
// goes to stage 3; then it hands the IPR block a list for that same stage. ShownValues reads the
// result back from the scene, not from the block.
class IprWorkbenchTest : public WorkbenchFixture {
 protected:
  void SetUp() override {
    WorkbenchFixture::SetUp();
    ShowWindow();
    root_ = molvra::test::MakeTempDir("workbench-ipr");
    FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
    MolvraData* data = manager->GetMolvraData();
    molvra::test::BuildSyntheticCase(*data, root_ + "/case_ipr", "case_ipr");
    MouthObject* mouth = data->GetMouthObject();
    renderer_ = manager->GetRenderWindowManager()->GetRenderer();
    // Ids for which the case has no tooth come back null and are skipped.
    for (ToothID id = 1; id <= 16; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) renderer_->AddActor(tooth->GetToothActor());
    data->SetVisbleArch(kUpperArch);
    plan_ = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    ipr_ = dynamic_cast<SetIprFB*>(manager->GetFunctionBlock(FB_SET_IPR));
    ASSERT_TRUE(plan_ && ipr_);
    WriteSixStagePlan(mouth, "treatmentplan0_upper.rtp");
    plan_->CloseTreatment(kUpperArch, false);      // the plan takes the teeth of the case
    plan_->SetTreatmentName(kUpperArch, "plan1");  // the name table's first file: "treatmentplan0"
    ASSERT_TRUE(plan_->LoadTreatment(kUpperArch, "plan1", true, false));
    // The file holds no stages, so a count of 6 also shows that the reader regenerated them from
    // the two nodes.
    ASSERT_EQ(plan_->GetPlanStepNum(kUpperArch), 6);
    plan_->RecoveryStage(kUpperArch, 3, false);
    ASSERT_EQ(plan_->GetCurrentStep(kUpperArch), 3);
    // The list goes in for stage 3, the stage restored just above, and 0.3 is the value whose text
    // the test counts.
    ipr_->SetSingleStepIPRList(3, new std::list<IPRValueInfo>{{3, 5, 6, 0.3}}, kUpperArch);
  }

  // Runs even when an ASSERT ended SetUp early, hence the null checks. The IPR data is cleared
  // before its plan is closed, and the folder goes last; the error_code overload keeps a failed
  // removal from throwing.
  void TearDown() override {
    if (ipr_) ipr_->ClearWhenCloseTreatmentPlan();
    if (plan_) plan_->CloseTreatment(kUpperArch, false);
    WorkbenchFixture::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // A plan file of the upper jaw as version 10 wrote it: two nodes, the teeth
  // as they stand, then tooth 12 raised 1.4 mm (six stages at 0.25 mm); the
  // stages themselves are left to the reader's regeneration.
  static void WriteSixStagePlan(MouthObject* mouth, const std::string& fileName) {
    const std::string folder = mouth->GetPatientPath(true) + "UserDataInfo/Treatment/";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + fileName, std::ios::binary);
    // Both writers put out raw bytes without tags or padding, so the sequence of calls below is
    // the file format itself: 4 bytes for i32, 8 for f64.
    auto i32 = [&](std::int32_t v) { out.write(reinterpret_cast<const char*>(&v), sizeof v); };
    auto f64 = [&](double v) { out.write(reinterpret_cast<const char*>(&v), sizeof v); };
    auto matrix = [&](vtkMatrix4x4* m) {
      // Row by row: k = 7 gives row 1, column 3.
      for (int k = 0; k < 16; ++k) f64(m->GetElement(k / 4, k % 4));
    };
    std::vector<ToothID> teeth;
    for (ToothID id = 1; id <= 16; ++id)
      if (mouth->GetToothObject(id)) teeth.push_back(id);
    i32(10);
    f64(0);
    f64(0);
    vtkNew<vtkMatrix4x4> identity;
    matrix(identity);
    i32(2);
    i32(static_cast<std::int32_t>(teeth.size()));
    for (int node = 0; node < 2; ++node) {
      // The second node stands at stage 6 because 1.4 / 0.25 = 5.6, rounded up.
      i32(node == 0 ? 0 : 6);
      for (ToothID id : teeth) {
        vtkNew<vtkMatrix4x4> m;
        m->DeepCopy(mouth->GetToothObject(id)->GetCoordinateSystem()->GetTransform()->GetMatrix());
        // Element (2, 3) is the z translation. It is changed in a deep copy, so the tooth of the
        // case itself stays where it was.
        if (node == 1 && id == 12) m->SetElement(2, 3, m->GetElement(2, 3) + 1.4);
        i32(id);
        i32(0);
        f64(0.25);
        f64(3.0);
        matrix(m);
      }
    }
    i32(0);  // stages
    i32(0);
    // Runs over the same vector whose size was written in the header, which keeps the two in step.
    for (std::size_t k = 0; k < teeth.size(); ++k) {
      i32(0);
      i32(-1);
    }
    i32(0);  // attachments
    i32(0);
    i32(0);  // IPR stages
    i32(0);
    ASSERT_TRUE(out.good());
  }

  // Value texts on show in the view.
  int ShownValues(const char* text) const {
    // Counts by the visibility flag and the exact text, not by pixels. The null check on the input
    // has to come before the std::string is built from it.
    int n = 0;
    vtkActor2DCollection* actors = renderer_->GetActors2D();
    actors->InitTraversal();
    while (vtkActor2D* actor = actors->GetNextActor2D())
      if (auto* t = vtkTextActor::SafeDownCast(actor))
        if (t->GetVisibility() && t->GetInput() && std::string(t->GetInput()) == text) ++n;
    return n;
  }

  std::string root_;
  vtkRenderer* renderer_ = nullptr;
  TreatmentPlanFB* plan_ = nullptr;
  SetIprFB* ipr_ = nullptr;
};

TEST_F(IprWorkbenchTest, IprDisplayActionShowsAndHidesTheLabels) {
  QAction* action = ActionManager::GetInstance()->GetAction(6);
  ASSERT_TRUE(action);
  // The list is already set here, so zero shows that the labels wait for the action. The later
  // counts are read straight after setChecked, with no event loop in between.
  EXPECT_EQ(ShownValues("0.3"), 0);
  action->setChecked(true);
  EXPECT_TRUE(ipr_->IsIprVisibleButtonDown());
  EXPECT_EQ(ShownValues("0.3"), 1);
  action->setChecked(false);
  EXPECT_FALSE(ipr_->IsIprVisibleButtonDown());
  EXPECT_EQ(ShownValues("0.3"), 0);
}

}  // namespace
