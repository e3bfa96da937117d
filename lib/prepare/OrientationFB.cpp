#include "prepare/OrientationFB.h"

OrientationFB::OrientationFB() { m_type = FB_ORIENTATION; }

OrientationFB::~OrientationFB() = default;

void OrientationFB::OnFBOpen() {}

void OrientationFB::OnFBClose() {}
