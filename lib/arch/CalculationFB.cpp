#include "arch/CalculationFB.h"

CalculationFB::CalculationFB() { m_type = FB_CALCULATION; }

CalculationFB::~CalculationFB() = default;

void CalculationFB::OnFBOpen() {}

void CalculationFB::OnFBClose() {}
