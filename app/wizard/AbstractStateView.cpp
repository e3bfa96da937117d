/*
 * Gives the wizard's steps their shared entry and leave sequence, and short calls that pass their
 * requests on. Moves go to the switcher, which gets the view's own id and the wanted one; steps
 * and blocks go to the function block manager. Neither pointer is checked, so both must outlive
 * the view.
 */
#include "wizard/AbstractStateView.h"

#include "WorkbenchMessageBox.h"
#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

AbstractStateView::AbstractStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id,
                                     StateViewLook look)
    : m_id(id), m_manager(manager), m_views(views), m_look(look) {}

void AbstractStateView::OnNextStep() { SwitchTo(m_id + 1); }
void AbstractStateView::OnPrevStep() { SwitchTo(m_id - 1); }
QString AbstractStateView::GetPrevStepText() { return WorkbenchText("previous", "返回上一步"); }

// A refused OnEnter skips OnShow, so a step that could not start never asks for its panel.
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

// A type without a block gives false, the same answer as a missing jaw.
bool AbstractStateView::HasArch(FunctionBlockType type, ArchType arch) const {
  AbstractFunctionBlock* block = m_manager->GetFunctionBlock(type);
  return block && block->GetArchExist(arch);
}
