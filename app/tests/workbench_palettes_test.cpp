// The palettes in the workbench window: a click on a palette button reaches
// the window's handler of its action, and what the handler refuses shows in
// the palettes at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QUrl>

#include "ActionManager.h"
#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "core/FunctionBlockManager.h"
#include "design/DesignPanelHost.h"
#include "design/DesignToolBigWidget.h"
#include "design/DesignTool.h"
#include "design/DesignToolBigButton.h"
#include "design/DesignToolMoreButton.h"
#include "design/DesignToolReturnButton.h"
#include "design/DesignToolSmallButton.h"
#include "design/DesignToolSmallWidget.h"
#include "design/ViewerToolBigWidget.h"
#include "design/ViewerToolButton.h"
#include "design/ViewerToolMoreButton.h"
#include "design/ViewerToolSmallWidget.h"
#include "platform/FolderOpener.h"
#include "workbench_fixture.h"

namespace {

// Buttons are addressed by their index in each palette's list, so reordering a palette changes
// which button these tests press. The accessors ask the window or the singletons at every call,
// and nothing is cached between steps.
class PaletteClickTest : public WorkbenchFixture {
 protected:
  void SetUp() override {
    // Set before the base fixture runs, so the language is already 1 for whatever that set-up
    // builds.
    IniSetting::SetLanguage(1);
    WorkbenchFixture::SetUp();
  }
  static QAction* Action(int id) { return ActionManager::GetInstance()->GetAction(id); }
  static bool IsOpen(FunctionBlockType type) { return FunctionBlockManager::GetInstance()->IsOpenFunctionBlcok(type); }
  DesignToolBigWidget* Grid() const { return window_->Design()->DesignToolBig(); }
  DesignToolSmallWidget* Column() const { return window_->Design()->DesignToolSmall(); }
  ViewerToolBigWidget* Viewer() const { return window_->Design()->ViewerToolBig(); }
};

TEST_F(PaletteClickTest, SaveTargetWhileAiAlignIsOnIsRefusedInBothLanguages) {
  struct Case {
    int language;
    const char* content;
  };
  const Case cases[] = {{1, "Can't save target when AI align is activated."},
                        {0, "在打开AI排牙的时候不能打开目标位保存功能"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The previous pass ends with AI align still checked. Without this reset the next click on it
    // would switch it off instead of on.
    ActionManager::GetInstance()->UncheckAll();
    IniSetting::SetLanguage(c.language);
    // Declared inside the loop so that each language starts with an empty record and the count of
    // one holds per pass.
    BoxRecorder boxes;
    Grid()->ToolButtons()[0]->click();  // AI align
    EXPECT_TRUE(IsOpen(FB_DENTAL_ARCH));
    // Only the grid was clicked; the column has to show the same state.
    EXPECT_TRUE(Column()->ToolButtons()[0]->isChecked());
    Grid()->ToolButtons()[13]->click();  // save target
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].content, QString::fromUtf8(c.content));
    EXPECT_FALSE(Grid()->ToolButtons()[13]->isChecked());
    EXPECT_FALSE(IsOpen(FB_SAVE_FINAL_STATE));
    // The refusal must leave the block that caused it running, not trade one for the other.
    EXPECT_TRUE(Grid()->ToolButtons()[0]->isChecked());
  }
  IniSetting::SetLanguage(1);
}

TEST_F(PaletteClickTest, FileDirOpensTheCaseFolderOnceAndUnchecksItself) {
  QList<QUrl> opened;
  // The lambda holds a reference to the local list, so the opener is reset at the end of the test.
  SetFolderOpener([&](const QUrl& url) {
    opened << url;
    return true;
  });
  CurrentCaseStore::GetInstance().SetCaseId("12345");
  ViewerToolButton* fileDir = Viewer()->Buttons()[11];
  fileDir->click();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(IniSetting::GetCaseFolder("12345")));
  EXPECT_FALSE(fileDir->isChecked());
  SetFolderOpener(nullptr);
  CurrentCaseStore::GetInstance().SetCaseId(QString());
}

TEST_F(PaletteClickTest, RefusedSwitchesShowUncheckedInBothPalettes) {
  // Collision while the AI collision block is open: the warning, and off.
  FunctionBlockManager::GetInstance()->OpenFunctionBlcok(FB_ALIGN_COLLISION);
  {
    // The inner scope limits the recorder to this one click.
    BoxRecorder boxes;
    window_->Design()->ViewerToolSmall()->Buttons()[3]->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "warning");
  }
  EXPECT_FALSE(window_->Design()->ViewerToolSmall()->Buttons()[3]->isChecked());
  // The same switch sits at index 3 in the small viewer palette and at index 2 in the big one.
  EXPECT_FALSE(Viewer()->Buttons()[2]->isChecked());
  EXPECT_FALSE(IsOpen(FB_TEETH_COLLISION));
  // Closed again so that the remaining steps run without the block that caused the refusal.
  FunctionBlockManager::GetInstance()->CloseFunctionBlock(FB_ALIGN_COLLISION);

  // Single tooth without a selected tooth switches itself off.
  Viewer()->Buttons()[3]->click();
  EXPECT_FALSE(Viewer()->Buttons()[3]->isChecked());

  // "render" changes its own look and nothing else.
  const QStringList before = WorkbenchState(*window_);
  Viewer()->Buttons()[10]->click();
  EXPECT_TRUE(Viewer()->Buttons()[10]->isChecked());
  // The state taken before the click is copied and extended by one entry, so any other change in
  // the list fails the comparison.
  EXPECT_EQ(WorkbenchState(*window_), QStringList(before) << "action 10");
}

}  // namespace
