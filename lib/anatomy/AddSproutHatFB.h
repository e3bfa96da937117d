#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work.
//
// Placeholder until eruption caps are built: ShowSproutWhenLoadData only logs
// that it does nothing yet. It is virtual so that a test can see the window's
// calls.
class MOLVRALIB_API AddSproutHatFB : public AbstractFunctionBlock {
 public:
  AddSproutHatFB();
  ~AddSproutHatFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Shows the caps stored with the case once it is loaded.
  virtual void ShowSproutWhenLoadData();
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AddSproutHatFB)
