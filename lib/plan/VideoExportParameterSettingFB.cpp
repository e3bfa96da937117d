#include "plan/VideoExportParameterSettingFB.h"

VideoExportParameterSettingFB::VideoExportParameterSettingFB() { m_type = FB_VIDEO_EXPORT_PARAMETER_SETTING; }

VideoExportParameterSettingFB::~VideoExportParameterSettingFB() = default;

void VideoExportParameterSettingFB::OnFBOpen() {}

void VideoExportParameterSettingFB::OnFBClose() {}
