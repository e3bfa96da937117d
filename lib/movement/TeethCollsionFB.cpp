#include "movement/TeethCollsionFB.h"

TeethCollsionFB::TeethCollsionFB() { m_type = FB_TEETH_COLLISION; }

TeethCollsionFB::~TeethCollsionFB() = default;

void TeethCollsionFB::OnFBOpen() {}

void TeethCollsionFB::OnFBClose() {}
