#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work and does nothing yet.
class MOLVRALIB_API StateCompareFB : public AbstractFunctionBlock {
 public:
  StateCompareFB();
  ~StateCompareFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(StateCompareFB)
