#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work and does nothing yet.
class MOLVRALIB_API PrintTagFB : public AbstractFunctionBlock {
 public:
  PrintTagFB();
  ~PrintTagFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(PrintTagFB)
