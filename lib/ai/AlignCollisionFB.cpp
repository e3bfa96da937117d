#include "ai/AlignCollisionFB.h"

AlignCollisionFB::AlignCollisionFB() { m_type = FB_ALIGN_COLLISION; }

AlignCollisionFB::~AlignCollisionFB() = default;

void AlignCollisionFB::OnFBOpen() {}

void AlignCollisionFB::OnFBClose() {}
