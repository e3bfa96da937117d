#include "plan/TreatmentPlanFB.h"

#include "core/ConsoleLog.h"

TreatmentPlanFB::TreatmentPlanFB() { m_type = FB_TREATMENT_PLAN; }

TreatmentPlanFB::~TreatmentPlanFB() = default;

void TreatmentPlanFB::OnFBOpen() {}

void TreatmentPlanFB::OnFBClose() {}

void TreatmentPlanFB::SaveTreatment(ArchType arch, std::string fileName, bool submitA, bool submitB) {
  LOG_INFO("does nothing yet: jaw ", arch, " \"", fileName, "\" ", submitA, ", ", submitB);
}
