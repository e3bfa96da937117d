#include "prepare/RepairModelFB.h"

RepairModelFB::RepairModelFB() { m_type = FB_REPAIR_MODEL; }

RepairModelFB::~RepairModelFB() = default;

void RepairModelFB::OnFBOpen() {}

void RepairModelFB::OnFBClose() {}
