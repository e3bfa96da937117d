// The IPR display action of the workbench reaches the real IPR block: its
// labels show and hide in the view.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include <filesystem>
#include <list>

#include <vtkActor.h>
#include <vtkActor2DCollection.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>

#include "ActionManager.h"
#include "MainWindow.h"
#include "attachment/SetIprFB.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"
#include "workbench_fixture.h"

namespace {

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
    for (ToothID id = 1; id <= 16; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) renderer_->AddActor(tooth->GetToothActor());
    data->SetVisbleArch(kUpperArch);
    plan_ = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    ipr_ = dynamic_cast<SetIprFB*>(manager->GetFunctionBlock(FB_SET_IPR));
    ASSERT_TRUE(plan_ && ipr_);
    plan_->SetStepNum(kUpperArch, 6);
    plan_->SetCurrentStep(kUpperArch, 3);
    ipr_->SetSingleStepIPRList(3, new std::list<IPRValueInfo>{{3, 5, 6, 0.3}}, kUpperArch);
  }

  void TearDown() override {
    if (ipr_) ipr_->ClearWhenCloseTreatmentPlan();
    if (plan_) plan_->SetStepNum(kUpperArch, 0);
    WorkbenchFixture::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Value texts on show in the view.
  int ShownValues(const char* text) const {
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
  EXPECT_EQ(ShownValues("0.3"), 0);
  action->setChecked(true);
  EXPECT_TRUE(ipr_->IsIprVisibleButtonDown());
  EXPECT_EQ(ShownValues("0.3"), 1);
  action->setChecked(false);
  EXPECT_FALSE(ipr_->IsIprVisibleButtonDown());
  EXPECT_EQ(ShownValues("0.3"), 0);
}

}  // namespace
