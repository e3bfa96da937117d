#include <gtest/gtest.h>

#include "arch/TeethProfileFB.h"
#include "core/FunctionBlockManager.h"
#include "core/ViewpointControlFB.h"
#include "design/SectionSlider.h"
#include "design/SectionWidget.h"
#include "tests/support/BlockScene.h"
#include "tests/support/OcclusalContactCase.h"

using namespace molvra::test;

namespace {

// The section panel over the real profile block on the synthetic two-jaw case.
TEST(SectionProfileTest, ThePanelsSliderRunsOverTheArchAndMovesTheCut) {
  BlockScene scene("section-profile");
  BuildOcclusalCase(scene.data, scene.folder, "case_2600");
  scene.Register(new ViewpointControlFB);
  auto* profile = scene.Register(new TeethProfileFB);
  SectionWidget section(nullptr, &scene.manager);
  section.UpdateSliderMaximum();
  EXPECT_EQ(section.Slider()->maximum(), 0);  // nothing before the first open

  scene.manager.OpenFunctionBlcok(FB_TEETH_PROFILE);
  section.UpdateSliderMaximum();
  section.UpdateSliderValue();
  EXPECT_EQ(section.Slider()->maximum(), 500);
  EXPECT_EQ(section.Slider()->value(), profile->GetSliderValue());
  EXPECT_EQ(profile->GetCutTooth(kUpperArch), 9);

  // The far end of the curve lies at the last molar of the first quadrant.
  section.Slider()->setValue(2);
  EXPECT_EQ(profile->GetSliderValue(), 2);
  const ToothID end = profile->GetCutTooth(kUpperArch);
  EXPECT_TRUE(end == 1 || end == 16) << end;
  EXPECT_EQ(profile->GetCutTooth(kLowerArch), 33 - end);
}

}  // namespace
