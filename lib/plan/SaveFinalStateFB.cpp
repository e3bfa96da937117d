#include "plan/SaveFinalStateFB.h"

#include "core/ConsoleLog.h"

SaveFinalStateFB::SaveFinalStateFB() { m_type = FB_SAVE_FINAL_STATE; }

SaveFinalStateFB::~SaveFinalStateFB() = default;

void SaveFinalStateFB::OnFBOpen() {}

void SaveFinalStateFB::OnFBClose() {}

void SaveFinalStateFB::RecoveryInitialEnvironmentState() { LOG_INFO("does nothing yet"); }
