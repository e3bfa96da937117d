#include "plan/OutputTreatmentVideoFB.h"

OutputTreatmentVideoFB::OutputTreatmentVideoFB() { m_type = FB_OUTPUT_TREATMENT_VIDEO; }

OutputTreatmentVideoFB::~OutputTreatmentVideoFB() = default;

void OutputTreatmentVideoFB::OnFBOpen() {}

void OutputTreatmentVideoFB::OnFBClose() {}
