#include "movement/MoveToothFB.h"

MoveToothFB::MoveToothFB() { m_type = FB_MOVE_TOOTH; }

MoveToothFB::~MoveToothFB() = default;

void MoveToothFB::OnFBOpen() {}

void MoveToothFB::OnFBClose() {}
