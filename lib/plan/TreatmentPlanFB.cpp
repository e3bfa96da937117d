#include "plan/TreatmentPlanFB.h"

TreatmentPlanFB::TreatmentPlanFB() { m_type = FB_TREATMENT_PLAN; }

TreatmentPlanFB::~TreatmentPlanFB() = default;

void TreatmentPlanFB::OnFBOpen() {}

void TreatmentPlanFB::OnFBClose() {}
