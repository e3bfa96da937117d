#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "core/MouthObject.h"
#include "core/ToothID.h"

// Registered under its id; its tool comes with its own work.
//
// Placeholders until tooth movement is built: SendToothStatusForPullout
// (leaves the map as given), SetImplantTeethColor, ShowSingleTooth (answers
// false, as without a selected tooth) and SetIsShowToothLockButton only log
// that they do nothing yet. They are virtual so that a test can see the
// window's calls.
class MOLVRALIB_API MoveToothFB : public AbstractFunctionBlock {
 public:
  MoveToothFB();
  ~MoveToothFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  virtual void SendToothStatusForPullout(ArchType arch, TeethInfoForPullout& info);
  virtual void SetImplantTeethColor();
  virtual bool ShowSingleTooth(bool on);
  virtual void SetIsShowToothLockButton(bool on);
};

MOLVRA_REGISTER_FUNCTION_BLOCK(MoveToothFB)
