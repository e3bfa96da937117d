#include "prepare/RepairModelFB.h"

#include "core/ConsoleLog.h"

RepairModelFB::RepairModelFB() { m_type = FB_REPAIR_MODEL; }

RepairModelFB::~RepairModelFB() = default;

void RepairModelFB::OnFBOpen() {}

void RepairModelFB::OnFBClose() {}

void RepairModelFB::SetOperateType(RepairModelOperType type) { LOG_INFO("does nothing yet: ", type); }

void RepairModelFB::SetPolishingSize(double size) { LOG_INFO("does nothing yet: ", size); }

void RepairModelFB::SetPolishingStrength(double strength) { LOG_INFO("does nothing yet: ", strength); }

void RepairModelFB::SetPolishingType(PolishingType type) { LOG_INFO("does nothing yet: ", static_cast<int>(type)); }

void RepairModelFB::StartDrawCuttingLine() { LOG_INFO("does nothing yet"); }

void RepairModelFB::OnCutButtonDown() { LOG_INFO("does nothing yet"); }

void RepairModelFB::SetDisplayCuttingResultFlag(bool show) { LOG_INFO("does nothing yet: ", show); }

// Neither has an automatic procedure; both are empty by design.
void RepairModelFB::AutoCalCuttingLine() {}

void RepairModelFB::AutoFillHole() {}
