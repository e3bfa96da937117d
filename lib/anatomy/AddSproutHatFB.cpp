#include "anatomy/AddSproutHatFB.h"

#include "core/ConsoleLog.h"

AddSproutHatFB::AddSproutHatFB() { m_type = FB_ADD_SPROUT_HAT; }

AddSproutHatFB::~AddSproutHatFB() = default;

void AddSproutHatFB::OnFBOpen() {}

void AddSproutHatFB::OnFBClose() {}

void AddSproutHatFB::ShowSproutWhenLoadData() { LOG_INFO("does nothing yet"); }
