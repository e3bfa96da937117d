#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work.
//
// Placeholders until the dental arch is built: ProcessArchTransForBeforeAlign,
// ProcessArchTransForAfterAlign and AlignTeethUsePersonalDentalArch only log
// that they do nothing yet. They are virtual so that a test can see the
// window's calls.
class MOLVRALIB_API DentalArchFB : public AbstractFunctionBlock {
 public:
  DentalArchFB();
  ~DentalArchFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Prepare and restore the jaw transforms around an automatic alignment.
  virtual void ProcessArchTransForBeforeAlign();
  virtual void ProcessArchTransForAfterAlign();
  virtual void AlignTeethUsePersonalDentalArch(bool alignNow, bool regenerate);
};

MOLVRA_REGISTER_FUNCTION_BLOCK(DentalArchFB)
