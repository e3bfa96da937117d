#include "movement/MoveArchFB.h"

MoveArchFB::MoveArchFB() { m_type = FB_MOVE_ARCH; }

MoveArchFB::~MoveArchFB() = default;

void MoveArchFB::OnFBOpen() {}

void MoveArchFB::OnFBClose() {}
