#include "wizard/AlignToothStateView.h"

#include "core/FunctionBlockManager.h"
#include "core/RenderWindowManager.h"
#include "wizard/GingivaShader.h"
#include "wizard/ToothShader.h"

AlignToothStateView::AlignToothStateView(StateViewManager* views, FunctionBlockManager* manager)
    : AbstractStateView(views, manager) {
  m_id = 14;
}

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
