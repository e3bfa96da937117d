#include "plan/StateCompareFB.h"

#include "core/ConsoleLog.h"

StateCompareFB::StateCompareFB() { m_type = FB_STATE_COMPARE; }

StateCompareFB::~StateCompareFB() = default;

void StateCompareFB::OnFBOpen() {}

void StateCompareFB::OnFBClose() {}

void StateCompareFB::SetArchTrans() { LOG_INFO("does nothing yet"); }

void StateCompareFB::SetState(int state) { LOG_INFO("state ", state, ": does nothing yet"); }
