#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCellPicker.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

class DentalArchAxisObject;
class ImageButtonObject;
class TeethProfileFB;
class AlignTeethObject;
class MouthObject;
class ToothObject;

// The dental arch of each jaw as a tube (red upper, green lower), the choice
// of arch form, editing of the personal arch of one jaw with control balls
// and a move/rotate handle, and the teeth aligned to the arch through the
// case's AlignTeethObject. Everything runs on the GUI thread; the arch
// curves never change while the alignment's workers read them.
class MOLVRALIB_API DentalArchFB : public AbstractFunctionBlock {
 public:
  struct ControlBall {
    int jaw = 0;
    CVector3d position;  // in the arch's own frame, before the pending transform
    vtkSmartPointer<vtkActor> actor;
  };

  DentalArchFB();
  ~DentalArchFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MousePressMove(MouseEvent button) override;
  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnToothSelect(const ToothID&) override {}
  void OnCancelToothSelect() override {}

 protected:
  void OnFBInit() override;
  void OnFBExit() override;

 public:
  void OnFBOpen() override;
  void OnFBClose() override;

  void SetDentalArchType(int type);
  int GetDentalArchType() const { return m_DentalArchType; }
  void SetDentalArchVisible(bool on);
  void SetWindowFourViewPort(bool on);
  void Scale(bool shrink);

  // Align on the personal arches (regenerated first when asked).
  virtual void AlignTeethUsePersonalDentalArch(bool alignNow, bool regenerate);
  // Align on the current standard form, right after SetDentalArchType(0..2).
  void AlignTeethUseStandardDentalArch();
  // Set the jaw transforms aside while automatic alignment is active, and back.
  virtual void ProcessArchTransForBeforeAlign();
  virtual void ProcessArchTransForAfterAlign();
  void onAIDentalArchLockStatusChange(int group, bool lock);
  void ResponseDentalArchFromAI(bool ok);
  void RecoveryInitialEnvironmentState() { m_SavedArchTransforms.clear(); }
  void AdjustDentalArchOverBitOverjet(std::vector<CVector3d>&, std::vector<CVector3d>&) {}
  void UpdateActivateButtonPosition();
  void ShowOcclusalInference() { Render(); }
  void SetVisibleKeyPoints(bool) {}
  void Translate() {}
  void AddOcclusalActorsToLowWin() {}
  void ShowDentalArchControlPointsBindTeeth(ArchType) {}

  void SetLefRightSymmetrical(bool on) { m_LefRightSymmetrical = on; }
  void SetAnotherJawAutoMatching(bool on) { m_AnotherJawAutoMatching = on; }
  void SetTeethFollowDentalArch(bool on) { m_TeethFollowDentalArch = on; }
  void SetAlignReservedGap(bool on) { m_AlignReservedGap = on; }
  bool GetLefRightSymmetrical() const { return m_LefRightSymmetrical; }
  bool GetAnotherJawAutoMatching() const { return m_AnotherJawAutoMatching; }
  bool GetTeethFollowDentalArch() const { return m_TeethFollowDentalArch; }
  bool GetAlignReservedGap() const { return m_AlignReservedGap; }

  // State read by the panels and tests.
  int GetEditArch() const { return m_EditArch; }
  int GetSelectBallIndex() const { return m_SelectBallIndex; }
  int GetPickedAxisPart() const { return m_PickedAxisPart; }
  bool GetArchUnlocked(int jaw) const { return jaw == 0 || jaw == 1 ? m_ArchUnlocked[jaw] : false; }
  bool GetArchModified(int jaw) const { return jaw == 0 || jaw == 1 ? m_ArchModified[jaw] : false; }
  vtkActor* GetArchActor(ArchType jaw) const;
  vtkActor* GetActivateButton(ArchType jaw) const;
  vtkTransform* GetArchTransform(ArchType jaw) const;
  const std::map<int, ControlBall>& GetControlBalls(int jaw) const { return m_ControlBalls[jaw == 1 ? 1 : 0]; }
  ImageButtonObject* GetLockButton() const { return m_LockButton.get(); }
  ImageButtonObject* GetAlignButton() const { return m_AlignButton.get(); }
  DentalArchAxisObject* GetArchAxis() const { return m_ArchAxis.get(); }
  vtkActorCollection* GetMidWinActors() const { return m_MidWinActors; }
  vtkActorCollection* GetLowWinActors() const { return m_LowWinActors; }

 protected:
  void SetDentalArchLockState(ArchType jaw, bool lock);
  void SetTeethOpacity(ArchType jaw, double opacity);
  void UpdateDentalArchActor(const ArchType& jaw);
  void MoveTeethWithDentalArch();
  void ResetPersonalDentalArch();

  // Heights of the personal arch towards the teeth, then made symmetric.
  void AdjustDentalArchSpee(ArchType jaw);

  // Side views: the teeth's second actors in the middle and lower views.
  void InitalSubWindowTeeth();
  void ShowSubWindowTeeth(ArchType shown);
  void SetSubWindowView(int port, int view);

  void CreateDentalArchControlBalls(ArchType jaw);
  void ClearControlBalls(ArchType jaw);
  void UpdateDentalArchControlBalls(ArchType jaw);
  void SetControlBallsVisible(ArchType jaw, bool on);
  int GetSelectBallIndex(vtkActor* actor) const;
  void CalMousePointIn3DSpace(const CVector3d& reference, CVector3d& previous, CVector3d& current);
  void TranslateControlBall(ArchType jaw);
  void TranslateDentalArchAlongAxis(ArchType jaw);
  void TranslateDentalArchAlongPlane(ArchType jaw);
  void RotateDentalArch(ArchType jaw);

 private:
  AlignTeethObject* Align() const;
  MouthObject* Mouth() const;
  void NotifyMovedTeeth();
  void Commit();
  void BallDragRealignment();
  void HandleDragCommit();
  void AlignButtonSequence();
  void ButtonsFaceCamera();
  void ResetArchTransforms();
  CVector3d DragReferencePoint() const;
  // A drag of the arch's axis handle: the picked axis, the point it turns
  // about and the mouse before and after. False when the jaw's arch takes none.
  struct ArchDrag {
    CVector3d axis, centre, previous, current;
  };
  bool ReadArchDrag(ArchType jaw, ArchDrag& drag);
  void TranslateDentalArch(ArchType jaw, const CVector3d& delta);
  // The pending edit of the jaw copied to the other jaw when matching.
  void ShareEditWithOtherJaw(ArchType jaw);
  void TransformGum(ArchType jaw, vtkTransform* transform);
  // Takes the teeth out of the two side views.
  void ClearSideViewTeeth();
  // The tooth the side views show for the id: its visible eruption cap, else itself.
  ToothObject* ShownTooth(ToothID id) const;

  int m_DentalArchType = -1;
  int m_LastVisibleArch = kBothArch;
  int m_EditArch = -1;
  std::map<ArchType, vtkSmartPointer<vtkActor>> m_ArchActors;
  std::map<ToothID, vtkSmartPointer<vtkActor>> m_SubWinToothActors;
  vtkSmartPointer<vtkActorCollection> m_MidWinActors;
  vtkSmartPointer<vtkActorCollection> m_LowWinActors;
  std::map<ArchType, vtkSmartPointer<vtkPolyData>> m_ArchCurves;
  std::map<int, ControlBall> m_ControlBalls[2];
  vtkSmartPointer<vtkCellPicker> m_BallPicker;
  int m_SelectBallIndex = -1;
  bool m_AlignReservedGap = false;
  // The handle keeps a plain pointer to its renderer, which the window may
  // release before the case closes: held here until the handle is gone.
  vtkSmartPointer<vtkRenderer> m_AxisRenderer;
  std::unique_ptr<DentalArchAxisObject> m_ArchAxis;
  bool m_ArchUnlocked[2] = {false, false};
  int m_PickedAxisPart = -1;
  std::map<ArchType, vtkSmartPointer<vtkTransform>> m_ArchTransforms;
  std::unique_ptr<ImageButtonObject> m_LockButton;
  std::unique_ptr<ImageButtonObject> m_AlignButton;
  // Draws the tooth cross-section into the upper side view while the block is open.
  std::unique_ptr<TeethProfileFB> m_ProfileFB;
  int m_PressPosition[2] = {0, 0};
  bool m_ArchModified[2] = {false, false};
  std::map<ArchType, vtkSmartPointer<vtkActor>> m_ActivateButtons;
  vtkSmartPointer<vtkCellPicker> m_ActivatePicker;
  bool m_LefRightSymmetrical = true;
  bool m_AnotherJawAutoMatching = false;
  bool m_TeethFollowDentalArch = false;
  bool m_DentalArchVisible = true;
  std::map<ArchType, vtkSmartPointer<vtkTransform>> m_SavedArchTransforms;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(DentalArchFB)
