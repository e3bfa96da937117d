#include "arch/MeasureDistanceFB.h"

MeasureDistanceFB::MeasureDistanceFB() { m_type = FB_MEASURE_DISTANCE; }

MeasureDistanceFB::~MeasureDistanceFB() = default;

void MeasureDistanceFB::OnFBOpen() {}

void MeasureDistanceFB::OnFBClose() {}
