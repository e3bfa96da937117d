/*
 * Builds the wizard's views in id order, joins their signals to the manager's own, and moves
 * between them. A switch looks both views up by id, checks the right for a forward step, leaves
 * the old view, enters the new one, and only then changes the current view and announces it. The
 * views get the manager in their constructors, so they can ask for a switch themselves.
 * ConnectViews relies on the exact order in which CreateViews fills the list.
 */
#include "wizard/StateViewManager.h"

#include <QLoggingCategory>

#include "core/FunctionBlockManager.h"
#include "wizard/AlignToothStateView.h"
#include "wizard/CoordinateAdjustStateView.h"
#include "wizard/CutToothConfirmStateView.h"
#include "wizard/CutToothStateView.h"
#include "wizard/FinishSplittingToothStateView.h"
#include "wizard/GenerateFACCStateView.h"
#include "wizard/GenerateToothRootStateView.h"
#include "wizard/MarkFDIStateView.h"
#include "wizard/SeparationRight.h"
#include "wizard/TrimModelStateView.h"

namespace {
Q_LOGGING_CATEGORY(lcWizard, "molvra.wizard")
}  // namespace

StateViewManager* StateViewManager::GetInstance() {
  // Built on the first call, over the process's block manager, and kept until the process ends.
  static StateViewManager manager(FunctionBlockManager::GetInstance());
  return &manager;
}

StateViewManager::StateViewManager(FunctionBlockManager* blocks) {
  // The views must exist before ConnectViews, which reaches them by position in m_views.
  CreateViews(blocks);
  ConnectViews();
  m_isBusy = false;
}

// The list holds plain pointers that the manager owns, so they are deleted here.
StateViewManager::~StateViewManager() { qDeleteAll(m_views); }

// Views 3 to 7 work on the upper jaw, 8 to 12 on the lower one, in the
// same order: numbering, cutting lines, the cut, FA points, roots.
void StateViewManager::CreateViews(FunctionBlockManager* blocks) {
  // The position in the list is the id less one: these two are ids 1 and 2 at positions 0 and 1.
  m_views = {new CoordinateAdjustStateView(this, blocks), new TrimModelStateView(this, blocks)};
  for (const bool upper : {true, false}) {
    // For the lower jaw first is 8, so its cut view gets id 9 and lands at position 8, five places
    // after the upper jaw's.
    const int first = upper ? 3 : 8;
    m_views += {new MarkFDIStateView(this, blocks, first, upper), new CutToothStateView(this, blocks, first + 1, upper),
                new CutToothConfirmStateView(this, blocks, first + 2, upper),
                new GenerateFACCStateView(this, blocks, first + 3, upper),
                new GenerateToothRootStateView(this, blocks, first + 4, upper)};
  }
  m_views += {new FinishSplittingToothStateView(this, blocks), new AlignToothStateView(this, blocks)};
}

// The jaw views forward only the viewpoint signal of the other jaw's
// buttons; the end of segmentation forwards neither.
void StateViewManager::ConnectViews() {
  using M = StateViewManager;
  // The static_casts in this method are unchecked: a change of order in CreateViews must be
  // matched by the positions here.
  auto* coordinate = static_cast<CoordinateAdjustStateView*>(m_views[0]);
  connect(coordinate, &CoordinateAdjustStateView::ShowCoordinateAjustWidget, this, &M::ShowCoordinateAjustWidget);
  connect(coordinate, &CoordinateAdjustStateView::ShowNavigateWidget, this, &M::ShowNavigateWidget);
  connect(coordinate, &CoordinateAdjustStateView::SetAllViewpointButtonEnabel, this, &M::SetAllViewpointButtonEnabel);

  auto* trim = static_cast<TrimModelStateView*>(m_views[1]);
  connect(trim, &TrimModelStateView::ShowTrimModelToolbarWidget, this, &M::ShowTrimModelToolbarWidget);
  connect(trim, &TrimModelStateView::ShowTrimModelToolbarCurrentWidget, this, &M::ShowTrimModelToolbarCurrentWidget);
  connect(trim, &TrimModelStateView::SetAllViewpointButtonEnabel, this, &M::SetAllViewpointButtonEnabel);

  // Positions 2 and 7 are ids 3 and 8, the numbering views of the upper and the lower jaw. The
  // loops below pair the jaws in the same way, five positions apart.
  for (int index : {2, 7}) {
    auto* view = static_cast<MarkFDIStateView*>(m_views[index]);
    connect(view, &MarkFDIStateView::ShowAutoMarkFDIWidget, this, &M::ShowAutoMarkFDIWidget);
    connect(view, &MarkFDIStateView::ShowManualMarkFDIWidget, this, &M::ShowManualMarkFDIWidget);
    connect(view, &MarkFDIStateView::SetAllViewpointButtonEnabel, this, &M::SetAllViewpointButtonEnabel);
    if (index == 2)
      connect(view, &MarkFDIStateView::SetViewpointLowerButtonEnabel, this, &M::SetViewpointLowerButtonEnabel);
    else
      connect(view, &MarkFDIStateView::SetViewpointUpperButtonEnabel, this, &M::SetViewpointUpperButtonEnabel);
  }
  for (int index : {3, 8}) {
    auto* view = static_cast<CutToothStateView*>(m_views[index]);
    connect(view, &CutToothStateView::ShowCutToothWidget, this, &M::ShowCutToothWidget);
    connect(view, &CutToothStateView::SetAllViewpointButtonEnabel, this, &M::SetAllViewpointButtonEnabel);
    if (index == 3)
      connect(view, &CutToothStateView::SetViewpointLowerButtonEnabel, this, &M::SetViewpointLowerButtonEnabel);
    else
      connect(view, &CutToothStateView::SetViewpointUpperButtonEnabel, this, &M::SetViewpointUpperButtonEnabel);
  }
  for (int index : {5, 10})
    connect(static_cast<GenerateFACCStateView*>(m_views[index]), &GenerateFACCStateView::ShowAdjustFACCWidget, this,
            &M::ShowAdjustFACCWidget);
  for (int index : {6, 11}) {
    auto* view = static_cast<GenerateToothRootStateView*>(m_views[index]);
    connect(view, &GenerateToothRootStateView::ShowGenerateToothRootWidget, this, &M::ShowGenerateToothRootWidget);
    connect(view, &GenerateToothRootStateView::SetAllViewpointButtonEnabel, this, &M::SetAllViewpointButtonEnabel);
    if (index == 6)
      connect(view, &GenerateToothRootStateView::SetViewpointLowerButtonEnabel, this,
              &M::SetViewpointLowerButtonEnabel);
    else
      connect(view, &GenerateToothRootStateView::SetViewpointUpperButtonEnabel, this,
              &M::SetViewpointUpperButtonEnabel);
  }

  auto* finish = static_cast<FinishSplittingToothStateView*>(m_views[12]);
  connect(finish, &FinishSplittingToothStateView::ShowFinishSplittingToothWidget, this,
          &M::ShowFinishSplittingToothWidget);
  connect(finish, &FinishSplittingToothStateView::SetAllViewpointButtonEnabel, this, &M::SetAllViewpointButtonEnabel);

  auto* align = static_cast<AlignToothStateView*>(m_views[13]);
  connect(align, &AlignToothStateView::ShowNavigateWidget, this, &M::ShowNavigateWidget);
  connect(align, &AlignToothStateView::ShowAlignTeethTool, this, &M::ShowAlignTeethTool);
  connect(align, &AlignToothStateView::SetAllViewpointButtonEnabel, this, &M::SetAllViewpointButtonEnabel);
}

// Compares ids instead of indexing, so an unknown id gives null and not a read past the list.
AbstractStateView* StateViewManager::GetStateView(int id) const {
  for (AbstractStateView* view : m_views)
    if (view->GetId() == id) return view;
  return nullptr;
}

// The new view must not be null, since later lookups call GetId on each slot, and it should carry
// the same id to be found again. Its signals are not connected here, as ConnectViews runs once, in
// the constructor. For an unknown id the result is null and the view passed in is destroyed.
std::unique_ptr<AbstractStateView> StateViewManager::SetStateView(int id, std::unique_ptr<AbstractStateView> view) {
  for (AbstractStateView*& slot : m_views) {
    if (slot->GetId() != id) continue;
    std::unique_ptr<AbstractStateView> old(slot);
    slot = view.release();
    // Without this the current view would dangle as soon as the caller drops the old one.
    if (m_currentView == old.get()) m_currentView = slot;
    return old;
  }
  return nullptr;
}

void StateViewManager::SwitchStateView(int fromId, int toId) {
  AbstractStateView* from = GetStateView(fromId);
  AbstractStateView* to = GetStateView(toId);
  if (!from || !to) return;
  // A user without the right has no bar; a forward step (segmenting,
  // predicting, saving) is refused before it starts.
  if (fromId < toId && !HasSeparationRight()) {
    qCWarning(lcWizard, "[StateViewManager::SwitchStateView] %d -> %d refused: no separation right", fromId, toId);
    return;
  }
  // Set before Leave and Enter, so that IsForward already answers for this switch while the views
  // run. From 3 to 4 is forward; from 4 to 3, or to the same id, is not.
  m_isForward = fromId < toId;
  if (!from->Leave()) return;
  if (!to->Enter()) {
    // The old view has already been left, so it is entered again. The current view has not changed
    // and nothing is announced.
    from->Enter();
    return;
  }
  m_currentView = to;
  AnnounceCurrentView();
}

// Makes no check of the separation right and leaves m_isForward as the last switch set it. An
// unknown id or a refused entry keeps the current view.
void StateViewManager::SetCurrentStateView(int id) {
  AbstractStateView* view = GetStateView(id);
  if (!view || !view->Enter()) return;
  m_currentView = view;
  AnnounceCurrentView();
}

// The signals carry no view, so m_currentView must be set before this is called.
void StateViewManager::AnnounceCurrentView() {
  if (!HasSeparationRight()) return;
  emit ChangeStateViewText();
  emit UpdateMainWindowCenterWidgetTitle();
}
