#include "plan/PrintTagFB.h"

PrintTagFB::PrintTagFB() { m_type = FB_PRINT_TAG; }

PrintTagFB::~PrintTagFB() = default;

void PrintTagFB::OnFBOpen() {}

void PrintTagFB::OnFBClose() {}
