#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work.
//
// Placeholder until the targets are built: RecoveryInitialEnvironmentState
// only logs that it does nothing yet. It is virtual so that a test can see
// the undo bar's call.
class MOLVRALIB_API SaveFinalStateFB : public AbstractFunctionBlock {
 public:
  SaveFinalStateFB();
  ~SaveFinalStateFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Puts the teeth back where the case started.
  virtual void RecoveryInitialEnvironmentState();
};

MOLVRA_REGISTER_FUNCTION_BLOCK(SaveFinalStateFB)
