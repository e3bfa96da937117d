#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

#include <string>

// Registered under its id; its tool comes with its own work and does nothing yet.
class MOLVRALIB_API AttachmentFB : public AbstractFunctionBlock {
 public:
  AttachmentFB();
  ~AttachmentFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // The kind whose shape code equals the text exactly (case-sensitive), or -1.
  static int FromString(const std::string& code);
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AttachmentFB)
