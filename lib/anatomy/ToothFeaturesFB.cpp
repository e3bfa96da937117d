#include "anatomy/ToothFeaturesFB.h"

ToothFeaturesFB::ToothFeaturesFB() { m_type = FB_TOOTH_FEATURES; }

ToothFeaturesFB::~ToothFeaturesFB() = default;

void ToothFeaturesFB::OnFBOpen() {}

void ToothFeaturesFB::OnFBClose() {}
