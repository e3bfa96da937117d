#include "prepare/ToothNumberFB.h"

ToothNumberFB::ToothNumberFB() { m_type = FB_TOOTH_NUMBER; }

ToothNumberFB::~ToothNumberFB() = default;

void ToothNumberFB::OnFBOpen() {}

void ToothNumberFB::OnFBClose() {}
