#include "arch/DentalArchFB.h"

#include "core/ConsoleLog.h"

DentalArchFB::DentalArchFB() { m_type = FB_DENTAL_ARCH; }

DentalArchFB::~DentalArchFB() = default;

void DentalArchFB::OnFBOpen() {}

void DentalArchFB::OnFBClose() {}

void DentalArchFB::ProcessArchTransForBeforeAlign() { LOG_INFO("does nothing yet"); }

void DentalArchFB::ProcessArchTransForAfterAlign() { LOG_INFO("does nothing yet"); }

void DentalArchFB::AlignTeethUsePersonalDentalArch(bool alignNow, bool regenerate) {
  LOG_INFO("does nothing yet: ", alignNow, ", ", regenerate);
}
