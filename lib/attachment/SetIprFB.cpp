#include "attachment/SetIprFB.h"

#include "core/ConsoleLog.h"

SetIprFB::SetIprFB() { m_type = FB_SET_IPR; }

SetIprFB::~SetIprFB() {
  for (IPRStepMap& steps : m_WholeIPRMap)
    for (auto& entry : steps) delete entry.second;
}

void SetIprFB::OnFBOpen() {}

void SetIprFB::OnFBClose() {}

void SetIprFB::SetIprVisibleButtonFlag(bool on) { LOG_INFO("does nothing yet: ", on); }

IPRStepMap* SetIprFB::Getm_WholeIPRMap(ArchType arch) {
  return arch == kUpperArch || arch == kLowerArch ? &m_WholeIPRMap[arch] : nullptr;
}

void SetIprFB::SetSingleStepIPRList(int step, std::list<IPRValueInfo>* list, ArchType arch) {
  IPRStepMap* steps = Getm_WholeIPRMap(arch);
  if (step < 0 || !list || !steps || steps->count(step)) return;
  (*steps)[step] = list;
}
