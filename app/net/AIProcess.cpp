#include "net/AIProcess.h"

#include "core/FunctionBlockManager.h"
#include "PanelTrace.h"

AIProcess* AIProcess::GetInstance() {
  static AIProcess* process = new AIProcess;  // lives until the process ends
  return process;
}

AIProcess::AIProcess() {
  auto* manager = FunctionBlockManager::GetInstance();
  for (FunctionBlockType type : {FB_AI_PROCESS, FB_DENTAL_ARCH})
    if (AbstractFunctionBlock* block = manager->GetFunctionBlock(type)) block->AddObserver(this);
}

void AIProcess::Update(const SubjectContent& content, void*) {
  PanelTrace("AIProcess::Update", static_cast<int>(content));
}
