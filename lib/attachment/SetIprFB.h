#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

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
};

MOLVRA_REGISTER_FUNCTION_BLOCK(SetIprFB)
