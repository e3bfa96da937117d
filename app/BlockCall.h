#pragma once

#include "core/FunctionBlockManager.h"

// Runs `call` on the manager's block of `type`, as its concrete class. Like
// every call on a block it is skipped when the manager holds no block of
// the type (or one of another class).
//
//   WithBlock<RepairModelFB>(manager, FB_REPAIR_MODEL, [](RepairModelFB& b) { b.AutoFillHole(); });
template <typename Block, typename Call>
void WithBlock(FunctionBlockManager* manager, FunctionBlockType type, Call&& call) {
  if (auto* block = dynamic_cast<Block*>(manager->GetFunctionBlock(type))) call(*block);
}
