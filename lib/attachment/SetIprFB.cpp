#include "attachment/SetIprFB.h"

#include "core/ConsoleLog.h"

SetIprFB::SetIprFB() { m_type = FB_SET_IPR; }

SetIprFB::~SetIprFB() = default;

void SetIprFB::OnFBOpen() {}

void SetIprFB::OnFBClose() {}

void SetIprFB::SetIprVisibleButtonFlag(bool on) { LOG_INFO("does nothing yet: ", on); }
