// The workbench window's hand-over to the trimming step's block.
#include "BlockCall.h"
#include "IniSetting.h"
#include "core/FunctionBlockManager.h"
#include "prepare/RepairModelFB.h"
#include "workbench_fixture.h"

namespace {

using WorkbenchRepairTest = WorkbenchFixture;

// The one place that names the language file is the shell's; the block
// reads its buttons' language from there.
TEST_F(WorkbenchRepairTest, TheRepairBlockReadsTheShellsLanguageFile) {
  std::string path;
  WithBlock<RepairModelFB>(FunctionBlockManager::GetInstance(), FB_REPAIR_MODEL,
                           [&](RepairModelFB& b) { path = b.GetLanguageFilePath(); });
  EXPECT_EQ(path, IniSetting::GetLanguageFilePath().toStdString());
  EXPECT_FALSE(path.empty());
}

}  // namespace
