/*
 * Sets up and empties one jaw's plan, keeps its jaw transform and looks teeth up in the mouth for
 * the plan's other methods. SetData has to come before ResetPlan: without a mouth Tooth() returns
 * null for every id, and the reset leaves the plan without teeth. The plan's jaw transform and the
 * arch's own are separate objects; RestoreArchTransform copies the first onto the second.
 */
#include "plan/TreatmentPlanObject.h"

#include <algorithm>


#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SamePose.h"
#include "core/ToothObject.h"

TreatmentPlanObject::TreatmentPlanObject(ArchType arch)
    : m_archType(arch), m_archTransform(vtkSmartPointer<vtkTransform>::New()) {
  m_archTransform->PostMultiply();
}

TreatmentPlanObject::~TreatmentPlanObject() = default;

void TreatmentPlanObject::SetData(MolvraData* data, MouthObject* mouth) {
  m_data = data;
  m_mouth = mouth;
}

void TreatmentPlanObject::ResetPlan() {
  m_posPaceLevel = 0.0;
  m_degreePaceLevel = 0.0;
  m_stepNum = 0;
  m_currentStep = 0;
  m_toothStages.clear();
  m_teeth.clear();
  for (ToothID id : GetToothIDsOfArch(m_archType)) {
    if (!Tooth(id)) continue;
    ToothStageInfo info;
    info.toothId = id;
    m_toothStages[id] = info;
    m_teeth.push_back(id);
  }
  // The order also matters to the plan file, which stores the teeth's stage ranges by position in
  // this list.
  std::sort(m_teeth.begin(), m_teeth.end());
  AutoClearAtta();
  DestroyAttachmentRecords();
  m_nodes.clear();
  m_treatmentName.clear();
  m_pairDepths.clear();
}

void TreatmentPlanObject::SetArchVisible(int visibleArch) {
  m_isVisible = visibleArch == kBothArch || visibleArch == m_archType;
}

void TreatmentPlanObject::SetArchTransform(vtkTransform* transform) {
  m_archTransform->Identity();
  // Concatenating the matrix copies its numbers. Concatenating the transform itself would tie the
  // plan to the caller's object, and later changes there would move the jaw here.
  if (transform) m_archTransform->Concatenate(transform->GetMatrix());
  m_archTransform->Update();
}

void TreatmentPlanObject::RestoreArchTransform() {
  ArchObject* arch = m_mouth ? m_mouth->GetArchObject(m_archType) : nullptr;
  if (!arch) return;
  arch->GetArchTransform()->DeepCopy(m_archTransform);
  arch->GetArchTransform()->Update();
}

void TreatmentPlanObject::GetArchMoveStep(int& step) const {
  m_archTransform->Update();
  step = IsUnmovedPose(m_archTransform->GetMatrix()) ? -1 : m_stepNum;
}

void TreatmentPlanObject::SetDepthInfo(const TreatmentDepthInfo& info) {
  if (&info != &m_depthInfo) m_depthInfo = info;
}

ToothObject* TreatmentPlanObject::Tooth(ToothID tooth) const {
  return m_mouth ? m_mouth->GetToothObject(tooth) : nullptr;
}

bool TreatmentPlanObject::ToothCentre(ToothID tooth, double centre[3]) const {
  ToothObject* object = Tooth(tooth);
  if (!object || !object->GetCoordinateSystem()) return false;
  const CVector3d c = object->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN);
  for (int k = 0; k < 3; ++k) centre[k] = c[k];
  return true;
}
