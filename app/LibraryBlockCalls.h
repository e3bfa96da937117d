#pragma once

#include "PanelTrace.h"
#include "core/FunctionBlockManager.h"

// Operations the workbench calls on particular function blocks beyond
// opening, closing and the case events. The blocks are still the library's
// minimal classes without these operations, so a call is recorded with
// PanelTrace under the block's class and operation name (for example
// "AttachmentFB::PasteAttachment()") and has no other effect; each call site
// becomes the direct call once the block offers the operation. Like every
// call on a block, it is skipped when the manager holds no block of the type.
template <typename... Args>
void CallBlock(FunctionBlockType type, const char* operation, const Args&... args) {
  if (FunctionBlockManager::GetInstance()->GetFunctionBlock(type)) PanelTrace(operation, args...);
}
