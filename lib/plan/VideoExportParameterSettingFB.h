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

  // What the plan block asks after each shown stage.
  void SetViewOption(int option) { m_viewOption = option; }
  int GetViewOption() const { return m_viewOption; }
  void SetIsShowIpr(bool show) { m_isShowIpr = show; }
  bool GetIsShowIpr() const { return m_isShowIpr; }
  void SetIsShowAttachment(bool show) { m_isShowAttachment = show; }
  bool GetIsShowAttachment() const { return m_isShowAttachment; }
  void UpdateIprValuePosition();
  void AddAttachmentToSubPort();

 private:
  int m_viewOption = -1;
  bool m_isShowIpr = false;
  bool m_isShowAttachment = false;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(VideoExportParameterSettingFB)
