#include "wizard/AbstractStateView.h"

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "wizard/StateViewManager.h"

AbstractStateView::AbstractStateView(StateViewManager* views, FunctionBlockManager* manager)
    : m_manager(manager), m_views(views) {}

bool AbstractStateView::Enter() {
  if (!OnEnter()) return false;
  OnShow();
  return true;
}

bool AbstractStateView::Leave() {
  if (!OnLeave()) return false;
  OnHide();
  return true;
}

bool AbstractStateView::IsForward() const { return m_views->IsForward(); }
void AbstractStateView::SwitchTo(int toId) { m_views->SwitchStateView(m_id, toId); }
void AbstractStateView::SetStep(int step) { m_manager->SetOperateStep(step); }
void AbstractStateView::Open(FunctionBlockType type) { m_manager->OpenFunctionBlcok(type); }
void AbstractStateView::Close(FunctionBlockType type) { m_manager->CloseFunctionBlock(type); }
bool AbstractStateView::IsOpen(FunctionBlockType type) const { return m_manager->IsOpenFunctionBlcok(type); }

bool AbstractStateView::HasArch(FunctionBlockType type, ArchType arch) const {
  AbstractFunctionBlock* block = m_manager->GetFunctionBlock(type);
  return block && block->GetArchExist(arch);
}
