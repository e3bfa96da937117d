#include "plan/VideoExportParameterSettingFB.h"

#include "core/ConsoleLog.h"

VideoExportParameterSettingFB::VideoExportParameterSettingFB() { m_type = FB_VIDEO_EXPORT_PARAMETER_SETTING; }

VideoExportParameterSettingFB::~VideoExportParameterSettingFB() = default;

void VideoExportParameterSettingFB::OnFBOpen() {}

void VideoExportParameterSettingFB::OnFBClose() {}

void VideoExportParameterSettingFB::UpdateIprValuePosition() { LOG_INFO("the video sub-views have no IPR labels yet"); }

void VideoExportParameterSettingFB::AddAttachmentToSubPort() {
  LOG_INFO("the video sub-views have no attachments yet");
}
