#include "anatomy/GingivaFB.h"

GingivaFB::GingivaFB() { m_type = FB_GINGIVA; }

GingivaFB::~GingivaFB() = default;

void GingivaFB::OnFBOpen() {}

void GingivaFB::OnFBClose() {}
