// The tooth block shows the pontics of missing and pulled-out teeth with
// their jaw and hides them with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <vtkRenderer.h>

#include "anatomy/PonticTeethObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "tests/support/OffscreenView.h"
#include "tests/support/PonticJaws.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/TestOutput.h"

namespace {

// Sets up a tooth block with a render view and a case in a temporary folder. The case covers both
// reasons for a pontic: teeth 14 and 36 do not exist, while 22 exists but is pulled out.
class PonticDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block = new MoveToothFB;
    manager.RegisterGenerator(block);
    manager.SetRenderWindowManager(&view.render);
    manager.SetMolvraData(&data);
    manager.SetOperateStep(16);
    root = molvra::test::MakeTempDir("pontic-display");
    molvra::test::PonticJawsOptions options;
    // 14 (upper) and 36 (lower) missing, 22 pulled out below.
    for (ToothID id = 1; id <= 32; ++id)
      if (id != FDIToToothID(14) && id != FDIToToothID(36)) options.teeth.push_back(id);
    molvra::test::BuildPonticJaws(data, root + "/case_3100", options);
    // Tooth 22 is built like the others and marked afterwards, because the mark needs an existing
    // tooth object.
    data.GetMouthObject()->GetToothObject(FDIToToothID(22))->SetIsPullOut(true);
  }
  void TearDown() override {
    // With an error code, remove_all reports a failed removal there instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  ToothObject* Pontic(int fdi) {
    const ToothID id = FDIToToothID(fdi);
    return data.GetPonticTeethObject(GetArchTypeOfTooth(id))->GetPonticTooth(id);
  }

  // Members are destroyed in reverse order. The manager holds pointers to the view and the data,
  // so it has to stay declared after both.
  molvra::test::StandardToothFolder standardTeeth{molvra::test::StandardToothFolder::Use::kShipped};
  molvra::test::OffscreenView view;
  MolvraData data;
  FunctionBlockManager manager;
  MoveToothFB* block = nullptr;
  std::string root;
};

TEST_F(PonticDisplayTest, PonticsAreDrawnWithTheTeethAndFollowTheVisibleJaw) {
  block->InitFunctionBlock();
  block->OpenFunctionBlock();
  // The plan block switches the pontics on after the block took the case.
  for (ArchType jaw : {kUpperArch, kLowerArch}) data.GetPonticTeethObject(jaw)->SetIsShowPonticTeeth(true);
  // Two upper pontics and one lower, so each jaw has at least one to check.
  const int pontics[] = {14, 22, 36};
  for (int fdi : pontics) {
    ASSERT_NE(Pontic(fdi), nullptr) << fdi;
    EXPECT_TRUE(view.render.GetRenderer()->HasViewProp(Pontic(fdi)->GetToothActor())) << fdi;
  }
  struct Row {
    ArchType visible;
    bool upperShown, lowerShown;
  };
  // The order matters: the upper jaw is hidden and then shown again, the lower is hidden in the
  // second step and returns in the third. This proves that hiding can be undone for both jaws.
  for (const Row& row : {Row{kLowerArch, false, true}, Row{kUpperArch, true, false}, Row{kBothArch, true, true}}) {
    SCOPED_TRACE(row.visible);
    block->OnArchVisible(row.visible);
    for (int fdi : pontics) {
      // The expectation depends on the pontic's own jaw: with only the lower jaw visible, 14 and
      // 22 must be hidden and 36 shown.
      const bool upper = GetArchTypeOfTooth(FDIToToothID(fdi)) == kUpperArch;
      EXPECT_EQ(Pontic(fdi)->GetToothActor()->GetVisibility() != 0, upper ? row.upperShown : row.lowerShown) << fdi;
    }
    // The pulled-out tooth itself stays hidden; its neighbour follows its jaw.
    EXPECT_FALSE(data.GetMouthObject()->GetToothObject(FDIToToothID(22))->GetToothActor()->GetVisibility());
    EXPECT_EQ(data.GetMouthObject()->GetToothObject(FDIToToothID(23))->GetToothActor()->GetVisibility() != 0,
              row.upperShown);
  }
}

}  // namespace
