#include "movement/MoveToothFB.h"

#include "core/ConsoleLog.h"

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
