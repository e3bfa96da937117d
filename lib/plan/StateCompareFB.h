#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work.
//
// Placeholder until the comparison overlay is built: SetArchTrans only logs
// that it does nothing yet. It is virtual so that a test can see the window's
// calls.
class MOLVRALIB_API StateCompareFB : public AbstractFunctionBlock {
 public:
  StateCompareFB();
  ~StateCompareFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Copies both jaws' transforms into the comparison transforms.
  virtual void SetArchTrans();
};

MOLVRA_REGISTER_FUNCTION_BLOCK(StateCompareFB)
