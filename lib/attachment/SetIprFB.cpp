#include "attachment/SetIprFB.h"

SetIprFB::SetIprFB() { m_type = FB_SET_IPR; }

SetIprFB::~SetIprFB() = default;

void SetIprFB::OnFBOpen() {}

void SetIprFB::OnFBClose() {}
