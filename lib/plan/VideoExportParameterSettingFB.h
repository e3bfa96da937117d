#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work and does nothing yet.
class MOLVRALIB_API VideoExportParameterSettingFB : public AbstractFunctionBlock {
 public:
  VideoExportParameterSettingFB();
  ~VideoExportParameterSettingFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(VideoExportParameterSettingFB)
