#include "net/AIProcess.h"

#include "core/FunctionBlockManager.h"
#include "WorkbenchLog.h"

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
  qCInfo(lcPlaceholder) << "AIProcess: does nothing yet with notification" << static_cast<int>(content);
}
