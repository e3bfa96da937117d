#include "ai/AlignParameterFB.h"

AlignParameterFB::AlignParameterFB() { m_type = FB_ALIGN_PARAMETER; }

AlignParameterFB::~AlignParameterFB() = default;

void AlignParameterFB::OnFBOpen() {}

void AlignParameterFB::OnFBClose() {}
