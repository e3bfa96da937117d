#include "ai/AIProcessFB.h"

#include "core/ConsoleLog.h"
#include "core/MolvraData.h"

AIProcessFB::AIProcessFB() { m_type = FB_AI_PROCESS; }

AIProcessFB::~AIProcessFB() = default;

void AIProcessFB::OnFBOpen() {}

void AIProcessFB::OnFBClose() {}

void AIProcessFB::FinshUploadTeethToAI(bool ok) {
  LOG_NOTICE(" ok: ", ok);
  if (!ok) return;
  if (!m_molvraData) {
    LOG_WARNING(" no case data: key points not requested");
    return;
  }
  std::string caseId = m_molvraData->GetCaseId();
  NotifyObserver(SC_AI_REQUEST_KEY_POINTS, &caseId);
}

void AIProcessFB::ResponseKeyPointsFromAI(const std::string& reply) {
  LOG_NOTICE(" reply bytes: ", reply.size());
  m_lastKeyPointsReply = reply;
}

void AIProcessFB::ResponseDentalArchFromAI(const std::string& reply) {
  LOG_NOTICE(" reply bytes: ", reply.size());
  m_lastDentalArchReply = reply;
}
