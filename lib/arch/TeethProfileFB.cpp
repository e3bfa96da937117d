#include "arch/TeethProfileFB.h"

TeethProfileFB::TeethProfileFB() { m_type = FB_TEETH_PROFILE; }

TeethProfileFB::~TeethProfileFB() = default;

void TeethProfileFB::OnFBOpen() {}

void TeethProfileFB::OnFBClose() {}
