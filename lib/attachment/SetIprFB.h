#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

#include <list>
#include <map>
#include <memory>

#include <vtkSmartPointer.h>

#include "attachment/IPRValueInfo.h"
#include "core/Subject.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class IprObject;
class ToothObject;
class StagedPlan;
class vtkActor;
class vtkCellPicker;
class vtkRenderer;
struct IprInfo;

// Per jaw: plan step -> the IPR entries of that step (owned by the block).
using IPRStepMap = std::map<int, std::list<IPRValueInfo>*>;

// Interproximal reduction: per jaw and plan step the amounts to remove
// between adjacent teeth, one label per adjacent pair showing, for the step
// on display, the total of earlier steps (grey), the step's own value (red)
// or, while open, the pair's overlap at the end of the plan (blue). Clicks on
// the labels edit the values and every change is written to the plan at
// once. Labels left shown by the IPR display button follow the camera while
// the block is closed. GUI thread only.
class MOLVRALIB_API SetIprFB : public AbstractFunctionBlock {
 public:
  SetIprFB();
  ~SetIprFB() override;

  bool MouseDoublePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MouseMove() override;
  bool MousePressMove(MouseEvent button) override;
  bool MouseMiddleButtonUp() override;
  bool MouseWheelRolling(bool forward) override;
  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnViewChange() override;
  void OnPullOutTooth(const ToothID& id) override;
  void OnUnPullOutTooth(const ToothID& id) override;
  void OnResizeEvent(int width, int height) override;
  void OnFBOpen() override;
  void OnFBClose() override;
  virtual void OnToothSelected(int id);

  // ---- step maps ----
  // The jaw's step map (null for a jaw other than 0 and 1); the block keeps it.
  IPRStepMap* Getm_WholeIPRMap(ArchType arch);
  // Adopts the list under the step when the step is free (step >= 0, jaw 0 or
  // 1); otherwise nothing, and the caller keeps the list.
  void SetSingleStepIPRList(int step, std::list<IPRValueInfo>* list, ArchType arch);
  // Frees the jaw's lists (2 both jaws).
  void Clearm_IPRMapWithStep(ArchType arch);
  // Every label deleted, then both maps cleared.
  void ClearWhenCloseTreatmentPlan();
  // Whether the jaw's map holds a step.
  bool IsAutoSetIpr(ArchType arch) const;
  bool IsIprVisibleButtonDown() const { return m_IprVisibleButtonDown; }
  virtual void SetIprVisibleButtonFlag(bool on);

  // ---- display ----
  void PlaySingleStep(ArchType arch, int step, bool flag);
  void PlaySingleStepBtnWithSetIPR(ArchType arch, int step, bool flag);
  void SetSingleArchIPRValueDispActorShorOrHidden(ArchType arch, bool show);
  void SetOneSetOfIPRValueDispActorShorOrHidden(ToothID tooth, bool show);
  void SetOneSetOfIPRValueDispActorShorOrHidden(ToothID tooth, double value, bool show);
  void DisOrHidSpecificListSetOfIPRValue(const std::map<ToothID, double>& values, bool show);
  void SetArchIPRFollowerDisOrHid(ArchType arch, bool show);
  void SetIPRVectorText(ToothID tooth, double x, bool atCurrentStep, bool isOverlap);
  void SetIPRValueActor(ToothID tooth, const CVector3d& anchor, const CVector3d& labelPoint);
  std::map<ToothID, IprObject*> GetIprObjects() const;
  void UpdateAllObjects();
  void SendIprInformation(ArchType arch, IprInfo& info);
  bool IsShowMessage(int& /*value*/) const { return true; }
  vtkActor* GetPickActor(int x, int y, vtkRenderer* renderer, vtkCellPicker* picker);
  void OnResponseRecoverToInitState();
  void InitialIprObject();
  void ComputeIPRSumValueWhenModuleIsNotOpened(std::map<ToothID, double>& sums, ArchType arch);
  void ComputeIPRSumValueWhenModuleIsOpened(std::map<ToothID, double>& sums, ArchType arch, int step);

  // ---- contacts, overlaps, automatic IPR ----
  void ComputeMidpointOfFALineWithTwoAdjacentTeeth(ToothObject* tooth);
  void ComputeMidpointOfFALineWithTwoAdjacentTeeth(ArchType arch);
  CVector3d ComputeRemoteTeethMiddlePoint(ArchType arch);
  void SetOneItemPosition(ToothID key);
  // The pair's signed distance at the plan's last stage, overlaps rounded;
  // 0 without stages, NaN when either tooth has no placement at that stage
  // (the pair then gets no overlap value).
  double ComputeTwoTeethCollisionSumValue(ArchType arch, ToothObject* tooth, ToothObject* next);
  void ComputeCollisionSumValueWhenModuleIsOpened(ArchType arch);
  void AutoSetIpr(ArchType arch);
  void AutoSetIpr();
  int IsExpandBigIprValue(ToothID key);
  // The rounding of overlaps: one decimal of the depth, held as a float.
  static double RoundOverlap(double distance);
  const std::map<ToothID, CVector3d>& GetFAMidpoints() const { return m_FAMidpoints; }
  const std::map<ToothID, double>& GetCollisionSums(ArchType arch) const;

  // ---- editing ----
  void ChangeTheReductionValue(ToothID key, double value, bool fromMouse);
  void DeleteIpr(ToothID key);
  void SendMessageBoxInfo(int step);

 protected:
  void OnFBExit() override;

 private:
  static bool IsJaw(ArchType arch) { return arch == kUpperArch || arch == kLowerArch; }
  static bool InJaw(ToothID key, ArchType arch) { return key >= 16 * arch + 1 && key <= 16 * arch + 16; }
  StagedPlan* PlanBlock();
  IprObject* Label(ToothID key) const;
  bool PlanOpen(ArchType arch);
  void RefreshJaw(ArchType arch);
  void UpdateLabelsAndRender(bool render);
  void DeleteLabels();
  void SavePlan(ArchType arch);

  IPRStepMap m_WholeIPRMap[2];
  std::map<ToothID, CVector3d> m_FAMidpoints;
  std::map<ToothID, std::unique_ptr<IprObject>> m_IprObjects;
  std::map<ToothID, double> m_CollisionSums[2];
  StagedPlan* m_TreatmentPlanFB = nullptr;
  bool m_IprVisibleButtonDown = false;
  bool m_PendingAutoSet = false;
  ArchType m_PendingAutoSetArch = kNoArch;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(SetIprFB)
