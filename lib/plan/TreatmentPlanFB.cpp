#include "plan/TreatmentPlanFB.h"

#include "core/ConsoleLog.h"
#include "plan/TreatmentPlanObject.h"

TreatmentPlanFB::TreatmentPlanFB() {
  m_type = FB_TREATMENT_PLAN;
  m_plans[kUpperArch] = std::make_unique<TreatmentPlanObject>(kUpperArch);
  m_plans[kLowerArch] = std::make_unique<TreatmentPlanObject>(kLowerArch);
}

TreatmentPlanFB::~TreatmentPlanFB() = default;

void TreatmentPlanFB::OnFBOpen() {}

void TreatmentPlanFB::OnFBClose() {}

TreatmentPlanObject* TreatmentPlanFB::GetTreatmentPlanObject(ArchType arch) {
  return IsJaw(arch) ? m_plans[arch].get() : nullptr;
}

void TreatmentPlanFB::SaveTreatment(ArchType arch, std::string fileName, bool submitA, bool submitB) {
  LOG_INFO("does nothing yet: jaw ", arch, " \"", fileName, "\" ", submitA, ", ", submitB);
}

void TreatmentPlanFB::RecordAttaStep(ToothID tooth, bool byHand) {
  LOG_INFO("records nothing yet: tooth ", tooth, " ", byHand);
  m_calls.push_back({PlanCall::RecordAttaStep, tooth, byHand, nullptr});
}

void TreatmentPlanFB::AutoUpdateTransform(AttachmentObject* attachment) {
  LOG_INFO("stores nothing yet");
  m_calls.push_back({PlanCall::AutoUpdateTransform, -1, false, attachment});
}

void TreatmentPlanFB::SendDeleteAtta(AttachmentObject* attachment) {
  LOG_INFO("writes nothing yet");
  m_calls.push_back({PlanCall::SendDeleteAtta, -1, false, attachment});
}

void TreatmentPlanFB::SetIsSaveTreatmentFile(ArchType arch, bool save) {
  if (IsJaw(arch)) m_saveFlag[arch] = save;
  m_calls.push_back({PlanCall::SetIsSaveTreatmentFile, arch, save, nullptr});
}

void TreatmentPlanFB::SaveTreatmentFile() {
  LOG_INFO("writes nothing yet");
  for (ArchType arch : {kUpperArch, kLowerArch})
    if (m_stepNum[arch] > 0) m_saveFlag[arch] = false;
  m_calls.push_back({PlanCall::SaveTreatmentFile, -1, false, nullptr});
}

bool TreatmentPlanFB::GetTreatmentIsOpen(ArchType arch) const {
  if (arch == kBothArch) return m_stepNum[kUpperArch] > 0 || m_stepNum[kLowerArch] > 0;
  return IsJaw(arch) && m_stepNum[arch] > 0;
}

int TreatmentPlanFB::GetCurrentStep(ArchType arch) const {
  return IsJaw(arch) && m_stepNum[arch] > 0 ? m_currentStep[arch] : -1;
}

int TreatmentPlanFB::GetStepNumFromUpArch() {
  int payload[2] = {0, m_stepNum[kUpperArch]};
  NotifyObserver(SC_ARCH_MOVE_INFO, payload);
  return m_stepNum[kUpperArch];
}

int TreatmentPlanFB::GetStepNumFromDownArch() const { return m_stepNum[kLowerArch]; }

bool TreatmentPlanFB::GetIsSaveTreatmentFile(ArchType arch) const { return IsJaw(arch) && m_saveFlag[arch]; }

void TreatmentPlanFB::SetStepNum(ArchType arch, int steps) {
  if (IsJaw(arch)) m_stepNum[arch] = steps > 0 ? steps : 0;
}

void TreatmentPlanFB::SetCurrentStep(ArchType arch, int step) {
  if (IsJaw(arch)) m_currentStep[arch] = step;
}
