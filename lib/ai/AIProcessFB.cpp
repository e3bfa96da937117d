#include "ai/AIProcessFB.h"

AIProcessFB::AIProcessFB() { m_type = FB_AI_PROCESS; }

AIProcessFB::~AIProcessFB() = default;

void AIProcessFB::OnFBOpen() {}

void AIProcessFB::OnFBClose() {}
