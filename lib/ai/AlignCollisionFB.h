#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work and does nothing yet.
class MOLVRALIB_API AlignCollisionFB : public AbstractFunctionBlock {
 public:
  AlignCollisionFB();
  ~AlignCollisionFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AlignCollisionFB)
