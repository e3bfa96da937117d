#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "core/ToothID.h"

// Registered under its id; its tool comes with its own work.
//
// Placeholders until the segmentation is built: EditSeed and
// OnFinishPickSeedPoint only log that they do nothing yet. They are virtual so
// that a test can see the window's calls.
class MOLVRALIB_API SplitTeethFB : public AbstractFunctionBlock {
 public:
  SplitTeethFB();
  ~SplitTeethFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  virtual void EditSeed();
  virtual void OnFinishPickSeedPoint(ArchType arch);
};

MOLVRA_REGISTER_FUNCTION_BLOCK(SplitTeethFB)
