#pragma once

#include <memory>
#include <string>
#include <vector>

#include <vtkFollower.h>
#include <vtkSmartPointer.h>
#include <vtkVectorText.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "core/MouthObject.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"
#include "core/SingleToothMoveInfo.h"

class ImageButtonObject;
class ToothAxisObject;
class ToothObject;
class vtkActor;

// Kind of typed tooth move.
using ToothMoveType = int;
enum : ToothMoveType {
  TOOTH_MOVE_TIP = 0,
  TOOTH_MOVE_TORQUE = 1,
  TOOTH_MOVE_ROTATION = 2,
  TOOTH_MOVE_MESIAL = 3,
  TOOTH_MOVE_DISTAL = 4,
  TOOTH_MOVE_BUCCAL = 5,
  TOOTH_MOVE_LINGUAL = 6,
  TOOTH_MOVE_EXTRUSION = 7,
  TOOTH_MOVE_INTRUSION = 8,
};

// The tooth movement block: selects one tooth or a group (the first is the
// key tooth), moves the key tooth with its group by translations and by turns
// about the key tooth's centre, measures every tooth's movement in its own
// initial axes and angle frame, tells the panels (messages 0, 9 and 13) and
// records each finished move in the mouth's movement history.
// It also pulls teeth out and puts them back, locks the selected tooth by a
// button drawn beside it, greys and refuses implants and shows one tooth alone.
// The window's calls are virtual so that a test can see them.
class MOLVRALIB_API MoveToothFB : public AbstractFunctionBlock {
 public:
  MoveToothFB();
  ~MoveToothFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;
  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnCancelToothSelect() override {}

  // ---- input: double click selects, the handle's parts drag, arrow keys step ----
  bool MousePress(MouseEvent button) override;
  bool MouseDoublePress(MouseEvent button) override;
  bool MousePressMove(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool KeyPress() override;

  // ---- drag aids on the mask renderer (only with rotate-centre kind 1) ----
  void ShowToothMoveRuler(int part);
  void UpdateMoveValue(double value, bool rotation);
  // The ruler and the read-out are null from an opening until the first
  // drag builds them; the marker once built stays.
  vtkActor* GetRulerActor() const { return m_rulerActor; }
  vtkActor* GetMoveMarkerActor() const { return m_moveMarkerActor; }
  vtkFollower* GetMoveValueActor() const { return m_moveValueActor; }
  std::string GetMoveValueText() const;
  CVector3d GetRulerOrigin() const { return m_rulerOrigin; }
  // The local axis (1-3, negative when reversed) of the key tooth whose world
  // direction lies closest to dir; 0 without a key tooth or for a zero-length
  // or non-finite direction.
  int GetAxisClosestToDir(const CVector3d& dir) const;

  // ---- selection ----
  // Selects or deselects the tooth of the actor; -1 when no tooth was
  // selected. An actor that is no tooth clears the mouth's selection.
  ToothID SelectSingleTooth(vtkActor* actor);
  // Adds the tooth of the actor to the group, or removes it; removing the key
  // tooth ends the group.
  void SelectGroupTeeth(vtkActor* actor);
  void CancelSelectGroupMoveIds();
  std::vector<ToothID> GetGroupMoveIds() const { return m_groupMoveIds; }
  bool GetIsGroupMove() const { return m_isGroupMove; }
  ToothObject* GetSelectedTooth() const;
  ToothID GetSelectedToothId() const { return m_selectedToothId; }
  // The group's first tooth in group mode, else the selected tooth; -1 none.
  ToothID GetKeyToothId() const;
  // Re-places the handle on the key tooth; nothing without a key tooth.
  void UpdateAxisTransform();
  ToothAxisObject* GetToothAxisObject() const { return m_toothAxis; }
  ImageButtonObject* GetLockButton() const { return m_lockButton.get(); }
  // Which frame point turns are made about and the measure is taken at
  // (1 origin, 2 edge point, 3 root point).
  void SetRotateCenterType(int kind) { m_rotateCenterType = kind; }
  int GetRotateCenterType() const { return m_rotateCenterType; }

  // ---- the two move primitives: the key tooth and its group ----
  // Both do nothing (and answer false) without a key tooth, with a locked key
  // tooth, with the block closed or the coordinate-adjust block open.
  bool TranslateTooth(const CVector3d& direction, double distance);
  bool RotateTooth(const CVector3d& axis, double angleDegrees);

  // ---- history ----
  void UnDo();
  void ReDo();

  // ---- flags ----
  void SetIsOpenTreatmentFB(bool on) { m_isOpenTreatmentFB = on; }
  void SetIsOpenToothAdjustFBFlag(bool on) { m_isOpenToothAdjustFB = on; }
  bool GetIsOpenToothAdjustFBFlag() const { return m_isOpenToothAdjustFB; }

  // ---- typed moves and steps ----
  // They act only when the named tooth (0: the selected tooth) is the key
  // tooth; then it and its group move. The texts are parsed by
  // ParseNumberText, whose exceptions reach the caller with nothing changed.
  void TranslateToothWithInputDistance(int fdi, ToothMoveType type);
  void TranslateToothWithInputDistance(int fdi, ToothMoveType type, std::string text);
  void RotateToothWithInputAngle(int fdi, ToothMoveType type, std::string text);
  void SetToothSpiningStep(std::string text);
  void SetToothTranslateStep(std::string text);
  void SetToothTransparency(std::string text);
  void GetToothMoveStep(std::string& spining, std::string& translate, std::string& transparency) const;

  // ---- move information ----
  // Six numbers (mm: mesio-distal, bucco-lingual, extrusion; degrees: tip,
  // torque, rotation) of the tooth in the pose (null: its current one); with
  // store also kept as the tooth's last move info. Nothing for a tooth that
  // does not exist; zeros for a pulled-out one.
  void CalculateToothTranslationComponents(ToothID id, double out[6], vtkTransform* pose, bool store);
  // Tip, torque and rotation in the tooth's angle frame and their changes from
  // the reference angles; in reference mode they become the reference. Null
  // (nothing written) without an angle frame.
  double* CalculateToothAngles(ToothID id, bool reference, double angles[3], double deltas[3], vtkTransform* pose);
  // Two decimals, rounded half away from zero; with suffixes the magnitude
  // and a direction letter. UTF-8.
  static void MoveInfoToString(const double values[6], std::string texts[6], bool withSuffixes);
  // The six numbers (tip before torque) as a record (torque first), with
  // their texts.
  static void FillRecord(SingleToothMoveInfo& info, ToothID id, const double numbers[6], bool withSuffixes);
  SingleToothMoveInfo CalculateToothMoveInfo(ToothID id, bool notify);
  void CalculateToothMoveInfo(SingleToothMoveInfo& info, ToothID id, bool publish);
  // The last numbers stored for the tooth (zeros before the first).
  void GetToothMoveInfo(ToothID id, double out[6]) const;
  void SendTeethMoveInfo(ArchType arch, std::vector<SingleToothMoveInfo>& infos);
  void GetTeethMoveInfo(ArchType arch, std::vector<SingleToothMoveInfo>& infos);
  void SetToothMovedFlag(ArchType arch, bool moved);
  bool GetToothMovedFlag(ArchType arch);
  // World-to-local transform of the tooth's angle frame (x along the arch, z
  // the occlusal normal towards the crowns); null when there is none.
  vtkSmartPointer<vtkTransform> CalculateLocalCoordinateSysForToothAngles(ToothID id);

  // ---- tooth status ----
  // Both do nothing for an FDI number of no existing tooth.
  void PullOutTooth(const int& fdi);
  void ResetPullTooth(const int& fdi);
  virtual void SendToothStatusForPullout(ArchType arch, TeethInfoForPullout& info);
  // Every implant grey.
  virtual void SetImplantTeethColor();
  // On: only the key tooth stays visible (false, nothing changed, without
  // one); off: every tooth again and the camera reset.
  virtual bool ShowSingleTooth(bool on);
  virtual void SetIsShowToothLockButton(bool on);
  bool GetIsShowToothLockButton() const { return m_isShowToothLockButton; }
  // Message 21 with the payload std::string[2]: "critical" and the implant
  // text in the case's language (UTF-8; empty for an unknown language).
  virtual void ShowMessageBox();
  void OnToothSelect(const ToothID& id) override;

 protected:
  // Places the lock button beside the tooth and shows it.
  void ShowToothLockButton(ToothID id);
  void ToggleToothLock();
  void OnFBInit() override;
  void OnFBExit() override;

 private:
  // Undo (true) or redo, and the announcement of the teeth it moved.
  void StepHistory(bool undo);
  MouthObject* Mouth() const;
  ToothObject* Tooth(ToothID id) const;
  void RefreshOpenFlags();
  void NotifyCleared();
  void ShowTeethData();
  // The frame point of the kind through the tooth's current transform.
  CVector3d GetHomeCenter(ToothID id, int kind) const;
  void UpdateToothTransform(ToothID id, vtkTransform* t);
  void UpdateOtherInfo();
  void PlaceAxisOn(ToothObject* tooth);
  // The tooth the typed moves act on: the named one when it is the key tooth
  // and can move, else -1.
  ToothID TypedMoveTooth(int fdi) const;
  void FinishTypedMove();
  // False (and nothing collected) before the design steps.
  bool CollectTeethMoveInfo(ArchType arch, std::vector<SingleToothMoveInfo>& infos, bool withSuffixes);

  // Input helpers.
  bool OnAxisPressMove();
  void TranslateToothAlongAxis();
  void TranslateToothAlongPlane();
  void RotateTooth();
  double CalculateToothRotAngleWhenDragFrameRotateShank(const CVector3d& axis);
  CVector3d GetOperateAxis(int part) const;
  bool IsChangeRotateCenter(int part);
  void onMoveToothKeyDown(int key, bool ctrl, const CVector3d& up, const CVector3d& right);
  // Current and last event positions at the depth of the key tooth's centre.
  bool EventPointsAtCentre(CVector3d& current, CVector3d& last, CVector3d& centre) const;
  ToothID PickTooth(int x, int y) const;
  void HideDragAids();
  // Takes the read-out, the ruler and the marker out of the mask layer.
  void RemoveDragAids();
  // The aid into the mask layer when it is not there (a case change or a
  // close took it out).
  void OnMask(vtkProp* aid);
  void PlaceDegreeSign(bool shown);
  // The three world axes of the ruler part: along, across.
  void RulerDirections(int part, CVector3d& along, CVector3d& across) const;

  vtkSmartPointer<vtkActor> m_rulerActor;
  vtkSmartPointer<vtkActor> m_moveMarkerActor;
  vtkSmartPointer<vtkFollower> m_moveValueActor;
  vtkSmartPointer<vtkVectorText> m_moveValueText;
  // vtkVectorText has no glyph for the degree sign: a small ring after the
  // number stands for it.
  vtkSmartPointer<vtkPolyData> m_degreeSign;
  CVector3d m_rulerOrigin;
  CVector3d m_rulerAxis[3];
  double m_moveValue = 0.0;
  bool m_isMouseMoved = false;
  bool m_isAxisDragged = false;
  double m_pressAngles[3] = {0, 0, 0};
  int m_pressPosition[2] = {0, 0};
  ToothID m_selectedToothId = kNoTooth;
  ToothAxisObject* m_toothAxis = nullptr;
  int m_selectActorName = -1;
  int m_rotateCenterType = 1;
  bool m_isOpenTreatmentFB = false;
  bool m_toothMovedFlag[2] = {false, false};
  double m_toothMoveInfo[40][6] = {};
  double m_toothSpiningStep = 1.0;
  double m_toothTranslateStep = 0.1;
  double m_toothTransparency = 1.0;
  bool m_isGroupMove = false;
  std::vector<ToothID> m_groupMoveIds;
  bool m_isOpenToothAdjustFB = false;
  std::unique_ptr<ImageButtonObject> m_lockButton;
  bool m_isShowToothLockButton = false;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(MoveToothFB)
