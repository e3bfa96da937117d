#include "plan/SaveFinalStateFB.h"

SaveFinalStateFB::SaveFinalStateFB() { m_type = FB_SAVE_FINAL_STATE; }

SaveFinalStateFB::~SaveFinalStateFB() = default;

void SaveFinalStateFB::OnFBOpen() {}

void SaveFinalStateFB::OnFBClose() {}
