#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

#include <list>
#include <map>

#include "attachment/IPRValueInfo.h"
#include "core/ToothID.h"

// Per jaw: plan step -> the IPR entries of that step (owned by the block).
using IPRStepMap = std::map<int, std::list<IPRValueInfo>*>;

// Registered under its id; its tool comes with its own work.
//
// Placeholder until IPR is built: SetIprVisibleButtonFlag only logs that it
// does nothing yet. It is virtual so that a test can see the window's calls.
class MOLVRALIB_API SetIprFB : public AbstractFunctionBlock {
 public:
  SetIprFB();
  ~SetIprFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  virtual void SetIprVisibleButtonFlag(bool on);

  // The jaw's step map (null for a jaw other than 0 and 1); the block keeps it.
  IPRStepMap* Getm_WholeIPRMap(ArchType arch);
  // Adopts the list under the step when the step is free (step >= 0, jaw 0 or
  // 1); otherwise nothing, and the caller keeps the list.
  void SetSingleStepIPRList(int step, std::list<IPRValueInfo>* list, ArchType arch);

 private:
  IPRStepMap m_WholeIPRMap[2];
};

MOLVRA_REGISTER_FUNCTION_BLOCK(SetIprFB)
