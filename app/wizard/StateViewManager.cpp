#include "wizard/StateViewManager.h"

StateViewManager* StateViewManager::GetInstance() {
  static StateViewManager manager;
  return &manager;
}

StateViewManager::StateViewManager() {
  for (int id = 1; id <= 14; ++id) views_[id] = std::make_unique<AbstractStateView>(id);
}

void StateViewManager::SetCurrentStateView(int id) {
  auto it = views_.find(id);
  if (it == views_.end()) return;
  current_ = it->second.get();
}

void StateViewManager::SetStateView(int id, std::unique_ptr<AbstractStateView> view) {
  const bool wasCurrent = current_ && current_->GetId() == id;
  views_[id] = std::move(view);
  if (wasCurrent) current_ = views_[id].get();
}
