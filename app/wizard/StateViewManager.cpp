#include "wizard/StateViewManager.h"

#include <QLoggingCategory>

#include "CurrentCaseStore.h"
#include "SessionStore.h"
#include "core/FunctionBlockManager.h"
#include "wizard/AlignToothStateView.h"
#include "wizard/CoordinateAdjustStateView.h"
#include "wizard/FinishSplittingToothStateView.h"
#include "wizard/LowerCutToothConfirmState.h"
#include "wizard/LowerCutToothStateView.h"
#include "wizard/LowerGenerateFACCStateView.h"
#include "wizard/LowerGenerateToothRootStateView.h"
#include "wizard/LowerMarkFDIStateView.h"
#include "wizard/TrimModelStateView.h"
#include "wizard/UpperCutToothConfirmStateView.h"
#include "wizard/UpperCutToothStateView.h"
#include "wizard/UpperGenerateFACCStateView.h"
#include "wizard/UpperGenerateToothRootStateView.h"
#include "wizard/UpperMarkFDIStateView.h"

namespace {
Q_LOGGING_CATEGORY(lcWizard, "molvra.wizard")
}  // namespace

StateViewManager* StateViewManager::GetInstance() {
  static StateViewManager manager(FunctionBlockManager::GetInstance());
  return &manager;
}

StateViewManager::StateViewManager(FunctionBlockManager* blocks) {
  CreateViews(blocks);
  ConnectViews();
  m_isBusy = false;
}

StateViewManager::~StateViewManager() { qDeleteAll(m_views); }

void StateViewManager::CreateViews(FunctionBlockManager* blocks) {
  m_views = {new CoordinateAdjustStateView(this, blocks),       new TrimModelStateView(this, blocks),
             new UpperMarkFDIStateView(this, blocks),           new UpperCutToothStateView(this, blocks),
             new UpperCutToothConfirmStateView(this, blocks),   new UpperGenerateFACCStateView(this, blocks),
             new UpperGenerateToothRootStateView(this, blocks), new LowerMarkFDIStateView(this, blocks),
             new LowerCutToothStateView(this, blocks),          new LowerCutToothConfirmState(this, blocks),
             new LowerGenerateFACCStateView(this, blocks),      new LowerGenerateToothRootStateView(this, blocks),
             new FinishSplittingToothStateView(this, blocks),   new AlignToothStateView(this, blocks)};
}

// The jaw views forward only the viewpoint signal of the other jaw's
// buttons; the end of segmentation forwards neither.
void StateViewManager::ConnectViews() {
  using M = StateViewManager;
  auto* coordinate = static_cast<CoordinateAdjustStateView*>(m_views[0]);
  connect(coordinate, &CoordinateAdjustStateView::ShowCoordinateAjustWidget, this, &M::ShowCoordinateAjustWidget);
  connect(coordinate, &CoordinateAdjustStateView::ShowNavigateWidget, this, &M::ShowNavigateWidget);
  connect(coordinate, &CoordinateAdjustStateView::SetAllViewpointButtonEnabel, this, &M::SetAllViewpointButtonEnabel);

  auto* trim = static_cast<TrimModelStateView*>(m_views[1]);
  connect(trim, &TrimModelStateView::ShowTrimModelToolbarWidget, this, &M::ShowTrimModelToolbarWidget);
  connect(trim, &TrimModelStateView::ShowTrimModelToolbarCurrentWidget, this, &M::ShowTrimModelToolbarCurrentWidget);
  connect(trim, &TrimModelStateView::SetAllViewpointButtonEnabel, this, &M::SetAllViewpointButtonEnabel);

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

AbstractStateView* StateViewManager::GetStateView(int id) const {
  for (AbstractStateView* view : m_views)
    if (view->GetId() == id) return view;
  return nullptr;
}

std::unique_ptr<AbstractStateView> StateViewManager::SetStateView(int id, std::unique_ptr<AbstractStateView> view) {
  for (AbstractStateView*& slot : m_views) {
    if (slot->GetId() != id) continue;
    std::unique_ptr<AbstractStateView> old(slot);
    slot = view.release();
    if (m_currentView == old.get()) m_currentView = slot;
    return old;
  }
  return nullptr;
}

bool StateViewManager::HasSeparationRight() {
  const SessionStore& session = SessionStore::GetInstance();
  const CurrentCaseStore& current = CurrentCaseStore::GetInstance();
  if (current.GetDesigner() == session.GetUserInfo().id)
    return session.HasPermission(QStringLiteral("separateTeethBtn")) &&
           current.GetCaseStatus() >= SessionStore::MODEL_PROCESSING;
  return session.HasPermission(QStringLiteral("manageSeparateTeethBtn"));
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
  m_isForward = fromId < toId;
  if (!from->Leave()) return;
  if (!to->Enter()) {
    from->Enter();
    return;
  }
  m_currentView = to;
  AnnounceCurrentView();
}

void StateViewManager::SetCurrentStateView(int id) {
  AbstractStateView* view = GetStateView(id);
  if (!view || !view->Enter()) return;
  m_currentView = view;
  AnnounceCurrentView();
}

void StateViewManager::AnnounceCurrentView() {
  if (!HasSeparationRight()) return;
  emit ChangeStateViewText();
  emit UpdateMainWindowCenterWidgetTitle();
}
