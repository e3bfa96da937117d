#include "arch/DentalArchFB.h"

DentalArchFB::DentalArchFB() { m_type = FB_DENTAL_ARCH; }

DentalArchFB::~DentalArchFB() = default;

void DentalArchFB::OnFBOpen() {}

void DentalArchFB::OnFBClose() {}
