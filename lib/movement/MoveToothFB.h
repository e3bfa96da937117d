#pragma once

#include <vector>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "core/MouthObject.h"
#include "core/ToothID.h"
#include "movement/SingleToothMoveInfo.h"

class ToothObject;
class vtkTransform;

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

  // What the blocks that adjust one tooth (its frame, its eruption cap) take
  // from this block. Minimal until the movement itself is built: the selected
  // tooth is only what SetSelectedTooth gave.
  ToothObject* GetSelectedTooth() const { return m_selectedTooth; }
  void SetSelectedTooth(ToothObject* tooth) { m_selectedTooth = tooth; }
  // Fills the record from the tooth's current move information. With publish:
  // while the frame adjustment is closed, notification 9 (only while the plan
  // block is open) and then 0 with the record; while it is open, only 0 with
  // a null payload.
  void CalculateToothMoveInfo(SingleToothMoveInfo& info, ToothID id, bool publish);
  void SetIsOpenToothAdjustFBFlag(bool open) { m_isOpenToothAdjustFB = open; }
  bool GetIsOpenToothAdjustFBFlag() const { return m_isOpenToothAdjustFB; }
  void CancelSelectGroupMoveIds() { m_selectGroupMoveIds.clear(); }
  std::vector<ToothID>& GetSelectGroupMoveIds() { return m_selectGroupMoveIds; }
  // The tooth's angles against its angle reference (zero until the movement
  // computes them); with update the frame as it is now becomes the reference.
  // Either output may be null; the transform is not used yet.
  void CalculateToothAngles(ToothID id, bool update, double angles[3], double referenceAngles[3],
                            vtkTransform* transform);

 private:
  ToothObject* m_selectedTooth = nullptr;
  bool m_isOpenToothAdjustFB = false;
  std::vector<ToothID> m_selectGroupMoveIds;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(MoveToothFB)
