#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work.
//
// Placeholder until the comparison overlay is built: SetArchTrans and
// SetState only log that they do nothing yet. They are virtual so that a test
// can see the window's calls.
class MOLVRALIB_API StateCompareFB : public AbstractFunctionBlock {
 public:
  StateCompareFB();
  ~StateCompareFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Copies both jaws' transforms into the comparison transforms.
  virtual void SetArchTrans();
  // Shows the teeth in the given state: 1 original, 2 ideal.
  virtual void SetState(int state);
};

MOLVRA_REGISTER_FUNCTION_BLOCK(StateCompareFB)
