/*
 * Prepares the design stage when its step is entered: the teeth are shaded in the main window and
 * the sub window, then the gum, and one render at the end shows it all. OnEnter refuses nothing,
 * so Enter always goes on to OnShow, which swaps the navigation bar for the tooth tools.
 */
#include "wizard/AlignToothStateView.h"

#include "core/FunctionBlockManager.h"
#include "core/RenderWindowManager.h"
#include "wizard/GingivaShader.h"
#include "wizard/ToothShader.h"

AlignToothStateView::AlignToothStateView(StateViewSwitcher* views, FunctionBlockManager* manager)
    : AbstractStateView(views, manager, 14, {1, 0, -1, -1}) {}

bool AlignToothStateView::OnEnter() {
  emit SetAllViewpointButtonEnabel(true);
  ToothShader teeth(m_manager->GetRenderWindowManager(), m_manager->GetMolvraData());
  teeth.ApplyToMainWindow();
  teeth.ApplyToSubWindow();
  GingivaShader gum(m_manager->GetRenderWindowManager(), m_manager->GetMolvraData());
  gum.ApplyTextureShader();
  if (RenderWindowManager* view = m_manager->GetRenderWindowManager()) view->Render();
  return true;
}

void AlignToothStateView::OnShow() {
  emit ShowNavigateWidget(false);
  emit ShowAlignTeethTool();
}
