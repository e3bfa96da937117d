#include "plan/PrintModelFB.h"

PrintModelFB::PrintModelFB() { m_type = FB_PRINT_MODEL; }

PrintModelFB::~PrintModelFB() = default;

void PrintModelFB::OnFBOpen() {}

void PrintModelFB::OnFBClose() {}
