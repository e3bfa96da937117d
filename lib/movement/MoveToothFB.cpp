#include "movement/MoveToothFB.h"

#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"

MoveToothFB::MoveToothFB() { m_type = FB_MOVE_TOOTH; }

MoveToothFB::~MoveToothFB() = default;

void MoveToothFB::OnFBOpen() {}

void MoveToothFB::OnFBClose() {}

void MoveToothFB::SendToothStatusForPullout(ArchType arch, TeethInfoForPullout& /*info*/) {
  LOG_INFO("does nothing yet: jaw ", arch);
}

void MoveToothFB::SetImplantTeethColor() { LOG_INFO("does nothing yet"); }

bool MoveToothFB::ShowSingleTooth(bool on) {
  LOG_INFO("does nothing yet: ", on);
  return false;
}

void MoveToothFB::SetIsShowToothLockButton(bool on) { LOG_INFO("does nothing yet: ", on); }

void MoveToothFB::CalculateToothMoveInfo(SingleToothMoveInfo& info, ToothID id, bool publish) {
  if (m_molvraData) m_molvraData->GetMouthObject()->GetCurrentMoveInfo(id, info);
  info.toothId = id;
  if (!publish) return;
  const bool adjusting =
      m_functionBlockManager && m_functionBlockManager->IsOpenFunctionBlcok(FB_ADJUST_TOOTH_COORDINATE);
  if (adjusting) {
    NotifyObserver(SC_TOOTH_MOVE_INFO, nullptr);
    return;
  }
  if (m_functionBlockManager && m_functionBlockManager->IsOpenFunctionBlcok(FB_TREATMENT_PLAN))
    NotifyObserver(SC_TOOTH_MOVE_INFO_IN_PLAN, &info);
  NotifyObserver(SC_TOOTH_MOVE_INFO, &info);
}

void MoveToothFB::CalculateToothAngles(ToothID id, bool update, double angles[3], double referenceAngles[3],
                                       vtkTransform* /*transform*/) {
  for (int k = 0; k < 3; ++k) {
    if (angles) angles[k] = 0.0;
    if (referenceAngles) referenceAngles[k] = 0.0;
  }
  ToothObject* tooth = m_molvraData ? m_molvraData->GetMouthObject()->GetToothObject(id) : nullptr;
  if (!tooth || !update) return;
  tooth->GetToothFeatureObject()->SetAngleReferenceDirection(tooth->GetCoordinateSystem()->GetAxis3());
  LOG_INFO("angle reference of tooth ", id, " reset to its frame");
}
