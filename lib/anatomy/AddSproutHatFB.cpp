#include "anatomy/AddSproutHatFB.h"

AddSproutHatFB::AddSproutHatFB() { m_type = FB_ADD_SPROUT_HAT; }

AddSproutHatFB::~AddSproutHatFB() = default;

void AddSproutHatFB::OnFBOpen() {}

void AddSproutHatFB::OnFBClose() {}
