#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <vtkActor.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include "anatomy/GingivaFB.h"
#include "anatomy/GingivaObject.h"
#include "attachment/SetIprFB.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "plan/tests/PlanFixture.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"

// The synthetic two-jaw case with its gum and the blocks a plan's output
// needs (IPR, gum, tooth moves, plans); the gingiva block starts closed.
class PlanOutputTest : public ::testing::Test {
 protected:
  PlanOutputTest() : scene("planoutput") {}

  void SetUp() override {
    ipr = scene.Register(new SetIprFB);
    gum = scene.Register(MakeGumBlock());
    move = scene.Register(new MoveToothFB);
    block = scene.Register(new TreatmentPlanFB);
    scene.manager.SetMolvraData(&scene.data);
    scene.manager.SetRenderWindowManager(&scene.view);
    BuildCase();
    scene.data.SetVisbleArch(kBothArch);
    mouth = scene.data.GetMouthObject();
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    folder = block->GetTreatmentPlanObject(kUpperArch)->GetTreatmentFolder();
  }
  // The gum block of the case (a test may hand in its own kind).
  virtual GingivaFB* MakeGumBlock() { return new GingivaFB; }
  // The case the plans are made on (a test may build its own).
  virtual void BuildCase() {
    molvra::test::SyntheticCaseOptions options;
    options.jawTriangles = 1500;
    options.toothResolution = 2;
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_submit", options);
  }
  // A plan of the jaw whose last node moves the tooth by `mm` along x.
  void Make(ArchType arch, const std::string& name, ToothID moved, double mm) {
    plan_test::MakeShiftPlan(*block->GetTreatmentPlanObject(arch), mouth->GetToothObject(moved), mm);
    if (HasFatalFailure()) return;
    block->SetTreatmentName(arch, name);
  }
  // Both jaws saved as "plan1", the upper one with a moved jaw.
  void MakeSubmittablePlan() {
    Make(kUpperArch, "plan1", 8, 3.0);
    Make(kLowerArch, "plan1", 24, 1.0);
    vtkNew<vtkTransform> jaw;
    jaw->Translate(0, 0, 2.0);
    block->GetTreatmentPlanObject(kUpperArch)->SetArchTransform(jaw);
    ASSERT_TRUE(block->SaveTreatment(kUpperArch, "", false, false));
    ASSERT_TRUE(block->SaveTreatment(kLowerArch, "", false, false));
    upperStages = block->GetTreatmentPlanObject(kUpperArch)->GetStepNum();
    lowerStages = block->GetTreatmentPlanObject(kLowerArch)->GetStepNum();
    ASSERT_NE(upperStages, lowerStages);
  }
  vtkPolyData* ShownGum(ArchType arch) {
    return vtkPolyData::SafeDownCast(scene.data.GetGingivaObject(arch)->GetGingivaActor()->GetMapper()->GetInput());
  }

  molvra::test::BlockScene scene;
  SetIprFB* ipr = nullptr;
  GingivaFB* gum = nullptr;
  MoveToothFB* move = nullptr;
  TreatmentPlanFB* block = nullptr;
  MouthObject* mouth = nullptr;
  std::string folder;
  int upperStages = 0;
  int lowerStages = 0;
};
