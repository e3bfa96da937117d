#include "prepare/SplitTeethFB.h"

SplitTeethFB::SplitTeethFB() { m_type = FB_SPLIT_TEETH; }

SplitTeethFB::~SplitTeethFB() = default;

void SplitTeethFB::OnFBOpen() {}

void SplitTeethFB::OnFBClose() {}
