#include "plan/StateCompareFB.h"

StateCompareFB::StateCompareFB() { m_type = FB_STATE_COMPARE; }

StateCompareFB::~StateCompareFB() = default;

void StateCompareFB::OnFBOpen() {}

void StateCompareFB::OnFBClose() {}
