// The gum takes a visible eruption cap in place of its tooth and a pontic in
// place of a pulled-out tooth; a pulled-out tooth without one takes no part.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransform.h>

#include "anatomy/GingivaFB.h"
#include "anatomy/GingivaObject.h"
#include "anatomy/PonticTeethObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;
using namespace molvra::test;

namespace {

// The test runs one case through two gum updates. It first puts a cap on tooth 5, a pontic at 20
// and pulls out tooth 12, updates, and reads from each jaw's creation environment which mesh every
// tooth contributed. Then it switches the cap and the pontics off and updates again, so the second
// pass also shows that nothing from the first one lingers.
TEST(GumSubstitutionTest, CapsAndPonticsStandInForTheirTeeth) {
  // The caps and pontics read the shipped standard teeth.
  StandardToothFolder standardTeeth(StandardToothFolder::Use::kShipped);
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  window->SetOffScreenRendering(1);
  interactor->SetRenderWindow(window);
  RenderWindowManager view;
  view.Init(window);
  MolvraData data;
  // Declared after the view and the data it is given pointers to, so it is destroyed before both
  // of them.
  FunctionBlockManager manager;
  auto* gum = new GingivaFB;
  manager.RegisterGenerator(gum);
  manager.SetRenderWindowManager(&view);
  manager.SetMolvraData(&data);
  const std::string root = MakeTempDir("gum-substitution");
  BuildSyntheticCase(data, root + "/case_gum/", "case_gum");
  data.SetVisbleArch(kBothArch);
  MouthObject* mouth = data.GetMouthObject();

  SproutHatObject* caps = data.GetSproutHatObject();
  ASSERT_TRUE(caps->AddSproutHat(5, {5}));
  ASSERT_TRUE(caps->PlaceSproutHat(5, vtkSmartPointer<vtkTransform>::New()));
  mouth->GetToothObject(20)->SetIsPullOut(true);
  PonticTeethObject* lower = data.GetPonticTeethObject(kLowerArch);
  lower->SetIsShowPonticTeeth(true);
  ToothObject* pontic = lower->GetPonticTooth(20);
  // A fatal check, because the pontic is dereferenced after the update.
  ASSERT_NE(pontic, nullptr);
  mouth->GetToothObject(12)->SetIsPullOut(true);  // the upper pontics stay off

  gum->Update(kBothArch, false);
  const GumCreationEnvironment& upper = data.GetGingivaObject(kUpperArch)->GetGumCreationEnvironment();
  const GumCreationEnvironment& lowerEnv = data.GetGingivaObject(kLowerArch)->GetGumCreationEnvironment();
  // These comparisons are between mesh addresses, not shapes: the environment has to refer to the
  // cap's own mesh. Tooth 6 has no cap and serves as the control.
  EXPECT_EQ(upper.m_ToothPolyData[5], caps->GetSproutHatTooth(5)->GetToothPolyData());
  EXPECT_EQ(upper.m_ToothPolyData[6], mouth->GetToothObject(6)->GetToothPolyData());
  EXPECT_EQ(lowerEnv.m_ToothPolyData[20], pontic->GetToothPolyData());
  // The pontic enters under the number of the tooth it replaces, and only once, although tooth 20
  // itself is marked as pulled out.
  EXPECT_EQ(std::count(lowerEnv.m_ToothIDs.begin(), lowerEnv.m_ToothIDs.end(), 20), 1);
  EXPECT_EQ(std::count(upper.m_ToothIDs.begin(), upper.m_ToothIDs.end(), 12), 0);
  // A tooth left out is missing from the id list and also has an empty mesh slot.
  EXPECT_EQ(upper.m_ToothPolyData[12], nullptr);

  // A hidden cap leaves its tooth to the gum; pontics switched off leave the
  // pulled-out tooth out.
  caps->SetSproutHatVisible(kUpperArch, false);
  lower->SetIsShowPonticTeeth(false);
  gum->Update(kBothArch, false);
  EXPECT_EQ(data.GetGingivaObject(kUpperArch)->GetGumCreationEnvironment().m_ToothPolyData[5],
            mouth->GetToothObject(5)->GetToothPolyData());
  const auto& ids = data.GetGingivaObject(kLowerArch)->GetGumCreationEnvironment().m_ToothIDs;
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 20), 0);
  // With an error code the removal reports failure through it instead of throwing, so leftover
  // files cannot fail the test.
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
