#include "prepare/SplitTeethFB.h"

#include "core/ConsoleLog.h"

SplitTeethFB::SplitTeethFB() { m_type = FB_SPLIT_TEETH; }

SplitTeethFB::~SplitTeethFB() = default;

void SplitTeethFB::OnFBOpen() {}

void SplitTeethFB::OnFBClose() {}

void SplitTeethFB::EditSeed() { LOG_INFO("does nothing yet"); }

void SplitTeethFB::OnFinishPickSeedPoint(ArchType arch) { LOG_INFO("does nothing yet: jaw ", arch); }
