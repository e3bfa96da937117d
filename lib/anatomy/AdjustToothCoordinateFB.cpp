/*
 * Gives the block its type; opening and closing it have no effect here.
 */
#include "anatomy/AdjustToothCoordinateFB.h"

AdjustToothCoordinateFB::AdjustToothCoordinateFB() { m_type = FB_ADJUST_TOOTH_COORDINATE; }

AdjustToothCoordinateFB::~AdjustToothCoordinateFB() = default;

void AdjustToothCoordinateFB::OnFBOpen() {}

void AdjustToothCoordinateFB::OnFBClose() {}
