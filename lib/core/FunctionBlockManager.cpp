/*
 * Routes user input and case changes to the registered blocks. m_blocks owns them by type, and
 * m_eventList holds the same pointers in dispatch order, rebuilt on registration. Input events
 * walk m_eventList and stop at the block that consumes them, while case events go through m_blocks
 * and cannot be consumed. Closed blocks are passed over except where a handler says otherwise.
 * Register the blocks before setting the window manager and the data, since the setters reach just
 * the blocks present at that moment.
 */
#include "core/FunctionBlockManager.h"

#include <algorithm>

#include <vtkActor.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>

#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"

// The instance is built on the first call, so blocks can register from static initialisers in
// whatever order the source units start.
FunctionBlockManager* FunctionBlockManager::GetInstance() {
  static FunctionBlockManager instance;
  return &instance;
}

bool RegisterFunctionBlockPrototype(AbstractFunctionBlock* block) {
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  manager->RegisterGenerator(block);
  // RegisterGenerator returns nothing, so looking the type up again tells whether this very
  // pointer was stored. After a false result the caller's pointer is dead.
  if (manager->GetFunctionBlock(block->GetType()) == block) return true;
  // The manager does not take a refused block, and nobody else holds it.
  delete block;
  return false;
}

FunctionBlockManager::FunctionBlockManager() = default;

// The map owns the blocks and m_eventList just borrows them. The window manager and the case data
// are not deleted here.
FunctionBlockManager::~FunctionBlockManager() {
  for (auto& entry : m_blocks) delete entry.second;
  m_blocks.clear();
  m_eventList.clear();
}

void FunctionBlockManager::RegisterGenerator(AbstractFunctionBlock* block) {
  FunctionBlockType type = block->GetType();
  if (m_blocks.find(type) == m_blocks.end()) m_blocks[type] = block;
  CreateEventDistributeList();
}

void FunctionBlockManager::CreateEventDistributeList() {
  m_eventList.clear();
  for (auto& entry : m_blocks) m_eventList.push_back(entry.second);
  // The map yields ascending type numbers and the stable sort keeps them among equal priorities,
  // so at priority 0 FB_MOVE_TOOTH (7) is asked before FB_SET_IPR (17). Compared unsigned, a
  // priority of -1 counts as 4294967295 and goes last.
  std::stable_sort(m_eventList.begin(), m_eventList.end(),
                   [](const AbstractFunctionBlock* a, const AbstractFunctionBlock* b) {
                     return static_cast<std::uint32_t>(a->GetPriority()) < static_cast<std::uint32_t>(b->GetPriority());
                   });
}

AbstractFunctionBlock* FunctionBlockManager::GetFunctionBlock(const FunctionBlockType& type) const {
  auto it = m_blocks.find(type);
  return it == m_blocks.end() ? nullptr : it->second;
}

void FunctionBlockManager::OpenFunctionBlcok(const FunctionBlockType& type) {
  // A type without a block is ignored, here as in the close and init calls.
  if (auto* block = GetFunctionBlock(type)) block->OpenFunctionBlock();
}

void FunctionBlockManager::CloseFunctionBlock(const FunctionBlockType& type) {
  if (auto* block = GetFunctionBlock(type)) block->CloseFunctionBlock();
}

void FunctionBlockManager::InitFunctionBlcok(const FunctionBlockType& type) {
  if (auto* block = GetFunctionBlock(type)) block->InitFunctionBlock();
}

bool FunctionBlockManager::IsOpenFunctionBlcok(const FunctionBlockType& type) const {
  auto* block = GetFunctionBlock(type);
  return block && block->GetIsFBOpened();
}

void FunctionBlockManager::SetRenderWindowManager(RenderWindowManager* manager) {
  m_renderWindowManager = manager;
  for (auto& entry : m_blocks) {
    // Both setters also hand over this manager, so they may run in either order.
    entry.second->SetFunctionBlockManager(this);
    entry.second->SetRenderWindowManager(manager);
  }
}

void FunctionBlockManager::SetMolvraData(MolvraData* data) {
  m_molvraData = data;
  for (auto& entry : m_blocks) {
    entry.second->SetFunctionBlockManager(this);
    entry.second->SetMolvraData(data);
  }
}

void FunctionBlockManager::Render() {
  if (m_renderWindowManager) m_renderWindowManager->Render();
}

// ---- input events ----

void FunctionBlockManager::MousePress(MouseEvent button) {
  m_mouseState = MOUSE_STATE_PRESS;
  // The open test comes first, so the handler of a closed block does not run.
  for (auto* block : m_eventList)
    if (block->GetIsFBOpened() && block->MousePress(button)) break;
}

void FunctionBlockManager::MouseDoublePress(MouseEvent button) {
  m_mouseState = MOUSE_STATE_DOUBLE_PRESS;
  for (auto* block : m_eventList)
    if (block->GetIsFBOpened() && block->MouseDoublePress(button)) break;
}

void FunctionBlockManager::MouseRelease(MouseEvent button) {
  m_mouseState = MOUSE_STATE_RELEASE;
  bool handled = false;
  for (auto* block : m_eventList) {
    if (block->GetIsFBOpened() && block->MouseRelease(button)) {
      handled = true;
      break;
    }
  }
  // The handlers above still see MOUSE_STATE_RELEASE; the state turns idle once they are done.
  m_mouseState = MOUSE_STATE_IDLE;
  // A block that consumed the release gets no redraw from here.
  if (!handled) Render();
}

// The IPR block is called when its turn comes, open or not, and its answer is dropped, so it
// cannot keep the event from the blocks behind it.
template <typename Call>
bool FunctionBlockManager::OfferWithIprAlways(Call call) {
  for (auto* block : m_eventList) {
    if (block->GetType() == FB_SET_IPR) {
      call(block);  // the IPR block follows the cursor even when closed
      continue;
    }
    if (block->GetIsFBOpened() && call(block)) return true;
  }
  return false;
}

void FunctionBlockManager::MouseMove() {
  m_mouseState = MOUSE_STATE_MOVE;
  OfferWithIprAlways([](AbstractFunctionBlock* b) { return b->MouseMove(); });
}

bool FunctionBlockManager::MousePressMove(MouseEvent button) {
  m_mouseState = MOUSE_STATE_PRESS_MOVE;
  return OfferWithIprAlways([button](AbstractFunctionBlock* b) { return b->MousePressMove(button); });
}

// Middle button and wheel events leave m_mouseState as it is, unlike moves and drags.
bool FunctionBlockManager::MouseMiddleButtonDown() {
  return !OfferWithIprAlways([](AbstractFunctionBlock* b) { return b->MouseMiddleButtonDown(); });
}

bool FunctionBlockManager::MouseMiddleButtonUp() {
  return !OfferWithIprAlways([](AbstractFunctionBlock* b) { return b->MouseMiddleButtonUp(); });
}

bool FunctionBlockManager::MouseWheelRolling(bool forward) {
  return !OfferWithIprAlways([forward](AbstractFunctionBlock* b) { return b->MouseWheelRolling(forward); });
}

// Some blocks handle global shortcuts while closed.
void FunctionBlockManager::KeyPress() {
  for (auto* block : m_eventList)
    if (block->KeyPress()) break;
}

// Closed blocks are skipped here, so a block that took a shortcut in KeyPress and is still closed
// does not hear of the release.
void FunctionBlockManager::KeyRelease() {
  for (auto* block : m_eventList)
    if (block->GetIsFBOpened() && block->KeyRelease()) break;
}

// ---- case events ----

void FunctionBlockManager::OnTeethMove(const std::vector<ToothID>& teeth) {
  // An empty list reaches no block and causes no redraw.
  if (teeth.empty()) return;
  for (auto& entry : m_blocks) {
    AbstractFunctionBlock* block = entry.second;
    // These two types hear of moved teeth even while closed. The single Render after the loop
    // shows the changes of the whole round.
    if (block->GetIsFBOpened() || entry.first == FB_ADD_SPROUT_HAT || entry.first == FB_OCCLUSAL_INTERFERENCE)
      block->OnTeethMove(teeth);
  }
  Render();
}

void FunctionBlockManager::OnArchVisible(const ArchType& arch) {
  // During the steps of the two jaws, 3 to 14, neither the data nor a block is touched; steps 2
  // and 15 still pass.
  if (m_operateStep >= 3 && m_operateStep <= 14) return;
  // The data switches first, so a block that looks at it in its handler finds the new arch already
  // set.
  if (m_molvraData) m_molvraData->SetVisbleArch(arch);
  for (auto& entry : m_blocks) {
    AbstractFunctionBlock* block = entry.second;
    FunctionBlockType type = entry.first;
    // The four types named here follow the visible arch even while closed.
    if (block->GetIsFBOpened() || type == FB_MOVE_TOOTH || type == FB_ADD_SPROUT_HAT || type == FB_ATTACHMENT ||
        type == FB_SET_IPR)
      block->OnArchVisible(arch);
  }
}

void FunctionBlockManager::OnViewChange() {
  for (auto& entry : m_blocks)
    if (entry.second->GetIsFBOpened() || entry.first == FB_SET_IPR) entry.second->OnViewChange();
}

void FunctionBlockManager::OnPullOutTooth(const ToothID& id) {
  for (auto& entry : m_blocks)
    if (entry.second->GetIsFBOpened()) entry.second->OnPullOutTooth(id);
}

void FunctionBlockManager::OnUnPullOutTooth(const ToothID& id) {
  for (auto& entry : m_blocks)
    if (entry.second->GetIsFBOpened()) entry.second->OnUnPullOutTooth(id);
}

void FunctionBlockManager::OnToothSelect(const ToothID& id) {
  for (auto& entry : m_blocks)
    if (entry.second->GetIsFBOpened()) entry.second->OnToothSelect(id);
}

void FunctionBlockManager::OnCancelToothSelect() {
  for (auto& entry : m_blocks)
    if (entry.second->GetIsFBOpened()) entry.second->OnCancelToothSelect();
}

void FunctionBlockManager::OnSetSingleToothVisible(bool visible) {
  // There is no open test here or in OnResizeEvent: closed blocks are told as well.
  for (auto& entry : m_blocks) entry.second->OnSetSingleToothVisible(visible);
}

void FunctionBlockManager::OnResizeEvent(int width, int height) {
  for (auto& entry : m_blocks) entry.second->OnResizeEvent(width, height);
}

// ---- case load and close ----

void FunctionBlockManager::InitFunctionBlockAfterLoadData() {
  // InitFunctionBlcok does not ask whether a block is open, so closed ones are initialised too.
  // Set the case's step with SetOperateStep beforehand, or the two extra blocks of step 16 are
  // left out.
  InitFunctionBlcok(FB_TOOTH_FEATURES);
  if (m_operateStep == 16) {
    InitFunctionBlcok(FB_PRINT_TAG);
    InitFunctionBlcok(FB_MOVE_TOOTH);
  }
  InitFunctionBlcok(FB_ALIGN_PARAMETER);
  InitFunctionBlcok(FB_ALIGN_COLLISION);
  InitFunctionBlcok(FB_DENTAL_ARCH);
}

void FunctionBlockManager::CloseCaseData() {
  for (auto* block : m_eventList) {
    if (block->GetIsFBOpened()) block->CloseFunctionBlock();
    // Exit runs for closed blocks too, and for an open one after its close. Both come before
    // CloseData and the removal of the actors, so a block can still use them while it winds up.
    block->ExitFunctionBlock();
  }
  if (m_molvraData) m_molvraData->CloseData();
  if (m_renderWindowManager && m_renderWindowManager->GetRenderer()) {
    vtkRenderer* renderer = m_renderWindowManager->GetRenderer();
    // This collection holds vtkActor props; image actors and 2D actors are not in it and stay in
    // the renderer.
    vtkActorCollection* props = renderer->GetActors();
    props->InitTraversal();
    vtkActor* prop = props->GetNextActor();
    while (prop) {
      vtkActor* next = props->GetNextActor();  // take the successor before removing
      renderer->RemoveActor(prop);
      prop = next;
    }
  }
}
