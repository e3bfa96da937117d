#include "ai/AlignParameterFB.h"

#include "core/ConsoleLog.h"

AlignParameterFB::AlignParameterFB() { m_type = FB_ALIGN_PARAMETER; }

AlignParameterFB::~AlignParameterFB() = default;

void AlignParameterFB::OnFBOpen() {}

void AlignParameterFB::OnFBClose() {}

void AlignParameterFB::GetTeethNeighborCollisionValue(std::map<int, double>& /*values*/) {
  LOG_INFO("does nothing yet");
}

void AlignParameterFB::SetTeethNeighborCollisionValue(const std::map<int, double>& values) {
  LOG_INFO("does nothing yet: ", values.size(), " values");
}

void AlignParameterFB::GetOverjetOverbite(double& overjet, double& overbite) {
  LOG_INFO("does nothing yet");
  overjet = 0.0;
  overbite = 0.0;
}

void AlignParameterFB::SetLockOverjetOverBiteTeeth(bool lock) { LOG_INFO("does nothing yet: ", lock); }

void AlignParameterFB::SetMidLineAdjustType(MidLineAdjustType type) {
  LOG_INFO("does nothing yet: ", static_cast<int>(type));
}

void AlignParameterFB::OpenAdjustMidPlane() { LOG_INFO("does nothing yet"); }

void AlignParameterFB::CloseAdjustMidPlane() { LOG_INFO("does nothing yet"); }
