#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "attachment/StagedPlan.h"
#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "core/MessageBoxInfo.h"
#include "core/ToothID.h"
#include "plan/AutoTreatmentPlanType.h"
#include "plan/ToothPaceInfo.h"

class AttachmentObject;
class AutoTreatmentPlanGenerator;
struct NodeStru;
class TreatmentPlanObject;
class ToothObject;
struct AttachmentInfoForPrint;
struct AttachmentInfoForUI;
struct CollisionInfo;
struct IntersectionPoints;
struct SingleToothMoveInfo;
struct IprInfo;
struct TeethMoveInfo;

// The node stages of a jaw's plan: node index -> stage.
struct TreatmentAllNodeSteps {
  ArchType archType = kNoArch;
  int nodeNum = 0;
  std::map<int, int> steps;
};

// Payload of message 14: the stages from the previous node to the edited one.
struct TreatementRerferenceStepInfo {
  int step = 0;
  int minStep = 0;
};

// One local plan as the plan lists show it: its plan name and the time of its
// first listed plan file, "yyyy/MM/dd hh:mm".
struct FileInfoToUI {
  std::string name;
  std::string time;
};

// The named treatment plans of a case: one plan object per jaw, the table of
// plan names to file names ("UserDataInfo/Treatment/fileList.json") and the
// life cycle of plans (create, name, load, save, close, rename, delete).
// Names from files and downloads are checked before any path is built; no
// path outside the case's plan folder is read, written or deleted.
class MOLVRALIB_API TreatmentPlanFB : public AbstractFunctionBlock, public StagedPlan {
 public:
  TreatmentPlanFB();
  ~TreatmentPlanFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;
  // The closed case's plan names go with it: the next case numbers its
  // plan files from its own table.
  void OnFBExit() override;
  void OnArchVisible(const ArchType& arch) override;

  // The jaw's plan, owned by the block; null for any other arch value.
  TreatmentPlanObject* GetTreatmentPlanObject(ArchType arch) override;
  bool IsToothInLastNode(ArchType arch, ToothID tooth) override;
  std::map<int, vtkSmartPointer<vtkTransform>> GetToothStepTransforms(ArchType arch, ToothID tooth) override;

  // ---- opening and creating ----
  // Opens the local plan `name` into the jaw; the jaw's open plan is closed
  // first (saved when asked and changed). False, the jaw without a plan, when
  // the name is not in the table or its file cannot be read.
  bool LoadTreatment(ArchType arch, std::string name, bool isLocal, bool saveBeforeClose);
  // Both jaws, from the teeth's starting positions.
  void LoadTreatmentPlane(std::string name);
  // Opens a downloaded plan file (a base name inside the plan folder) into the
  // jaw. False, the jaw without a plan and unnamed, when the name is refused
  // or the file cannot be read.
  bool LoadRemoteTreatment(ArchType arch, std::string name, std::string fileName, bool isLocal, bool saveBeforeClose);
  void GetRemoteTreatmentInfo(std::string& name, std::string& upperFile, std::string& lowerFile);
  // Downloaded plans open through GetRemoteTreatmentInfo; this form opens nothing.
  void LoadRemoteTreatmentPlane(std::string /*name*/) {}
  // Regenerates the stages of the jaw's plan (2: both).
  bool CreateTreatment(ArchType arch);

  // ---- names ----
  void SetTreatmentPlaneName(std::string name) { m_currentTreatmentName = name; }
  std::string GetTreatmentPlaneName() const { return m_currentTreatmentName; }
  // The jaw's plan takes the file name of `name`; a name new to the table gets
  // the first free "treatmentplan<n>" from the running count. Empty: nothing.
  void SetTreatmentName(ArchType arch, std::string name);
  std::string GetTreatmentName(ArchType arch);
  std::string GetTreatmentNameForUI(const std::string& fileName) const;
  void GetTreatmentNameUIList(std::vector<std::string>& names);
  bool IsExistName(std::string name) const;
  bool IsExistTreatmentPlan(std::string fileName, ArchType arch);
  // False, nothing changed, when the table already holds the new name (the
  // plan's own included) or does not hold the old one.
  bool RenameTreatmentName(std::string oldName, std::string newName);
  // Lists the local plans (one entry per plan, by file name, case-insensitive).
  void UpdateTreatmentList(std::vector<FileInfoToUI>& list);
  void LoadTreatmentNameToFileNameReferenceTable();
  bool SaveTreatmentNameToFileNameReferenceTable();
  const std::map<std::string, std::string>& GetTreatmentNameTable() const { return m_treatmentNameTable; }

  // ---- saving, closing, deleting ----
  void SetIsSaveTreatmentFile(ArchType arch, bool save) override;
  bool GetIsSaveTreatmentFile(ArchType arch) const;
  // Writes the jaw's plan under the file name (empty: the plan's own) and the
  // name table; either flag also asks for the submission files. False when the
  // plan file was not written.
  virtual bool SaveTreatment(ArchType arch, std::string fileName, bool submitA, bool submitB);
  // Writes each jaw's plan that has stages and is marked; a jaw stays marked
  // when its save fails.
  void SaveTreatmentFile() override;
  void CloseTreatment(ArchType arch, bool save);
  void CloseTreatmentPlane();
  // Removes the jaw's plan file and the plan's other files of that jaw.
  void DeleteTreatment(ArchType arch, std::string fileName);
  // Removes every file of the plan's stem except those whose name holds
  // "commit", and the plan's gum folder; an open plan is reset in both jaws.
  void DeleteTreatmentPlane(std::string name);

  // ---- attachments of the plan ----
  // The tooth's newest attachment from the current stage on (1-16 upper,
  // 17-32 lower plan; other ids ignored); true for drops and pastes.
  void RecordAttaStep(ToothID tooth, bool byHand) override;
  // The attachment's current transforms into its record.
  void AutoUpdateTransform(AttachmentObject* attachment) override;
  // The attachment leaves its record at the current stage.
  void SendDeleteAtta(AttachmentObject* attachment) override;
  std::vector<int> GetAttachmentInstallStep(ArchType arch, std::string planFileName);

  // ---- state ----
  // Whether the jaw's plan has stages; for 2 either jaw's.
  bool GetTreatmentIsOpen(ArchType arch) const override;
  bool GetTreatmentIsLocal(ArchType arch) const;
  // The stage on display; -1 without stages and for 2.
  int GetCurrentStep(ArchType arch) const override;
  int GetPlanStepNum(ArchType arch) const;
  // The step counts; the upper one also tells the observers (id 1, payload
  // int[2] {0, count}).
  int GetStepNumFromUpArch() override;
  int GetStepNumFromDownArch() const override;
  int GetTreatmentMaxStepNum() const;
  bool IsFinalStep(ArchType arch, int step) const;
  // Index of the first node at the stage, or -1.
  int IsNode(ArchType arch, int step) const;

  // ---- showing stages ----
  // Shows the stage of one jaw or both (2) with its case-wide effects: the
  // other blocks follow the shown teeth, the mouth pushes an undo snapshot and
  // writes its state file; renders when asked.
  void RecoveryStage(ArchType arch, int step, bool render);
  // Each visible jaw at min(step, its count); a jaw at its last stage gets its
  // stored jaw transform back.
  void SetModelsToCertainStep(int step);
  // The selected teeth of the first one's jaw to their last stage while a node
  // is edited; always renders, pushes a snapshot and writes the state file.
  void OnMoveToTargetLocation();
  void SetEditState(int state) { m_editState = state; }

  // ---- typed moves during a node edit ----
  // The typed amount counts from the previous node (…InputDistance) or from
  // the start (…CurrentInputDistance). A text that is no number, or out of
  // range, moves nothing.
  void TranslateToothWithInputDistance(int fdi, int type, std::string value);
  void RotateToothWithInputDistance(int fdi, int type, std::string value);
  void TranslateToothWithCurrentInputDistance(int fdi, int type, std::string value);
  void RotateToothWithCurrentInputDistance(int fdi, int type, std::string value);

  // ---- messages ----
  bool IsShowMessageBox();
  // Message 16 on typed moves larger than the target values.
  void SendMessageBoxInfo();

  // ---- tables for the views ----
  void GetNodeStepArrayInfo(ArchType arch, TreatmentAllNodeSteps& steps);
  // The node stage at the index of the last GetNodeStepArrayInfo (-1: 0, the
  // start; past the end: -1); also message 8 {arch, index, stage}.
  int GetStepArrayElement(ArchType arch, int index);
  void SendArchMoveStep(ArchType arch, int& step);
  void SendAttachmentInfo(ArchType arch, AttachmentInfoForUI& info);
  void SendIprInfo(ArchType arch, IprInfo& info);
  void SendCollisionValues(ArchType arch, CollisionInfo& info);
  void SendToothMoveInfo(ArchType arch, TeethMoveInfo& info);

  // ---- editing key stages ----
  // Starts adding a node after the shown stage; false when the jaw is not on
  // view or the selected tooth is of the other jaw.
  bool StartAddNode(ArchType arch, int step);
  bool StartEditNode(ArchType arch, int nodeIndex);
  // Collects the moved teeth of an open edit (message 14 or 20 follows).
  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void GetReferenceStep(TreatementRerferenceStepInfo& info);
  void SetPaceType(TreatmentPaceType type);
  TreatmentPaceType GetPaceType() const { return m_paceType; }
  // The stage count typed for the edit, counted from the previous node.
  void SetTotalNum(int stepCount, int unused);
  int GetTotalNum() const { return m_totalNum; }
  void SetToothPosPace(int fdi, double pace);
  void SetToothDegreePace(int fdi, double pace);
  void SetIsApplyToAllTeeth(bool apply, double posPace, double degreePace);
  void GetToothPace(int nodeIndex, ArchType arch, double& posPace, double& degreePace);
  int GetMinimumStepNum(ToothID tooth);
  // The stage of the added or edited node; -1 refused (the edit stays open);
  // 0 when no edit was open.
  int OnConfirmButtonDown(ArchType arch, bool unused, double posPace, double degreePace);
  void OnCancelButtonDown(ArchType arch);
  void CancelNodeModify() {}
  int UpdateNodePace(ArchType arch, int nodeIndex, bool uniform, double posPace, double degreePace);
  void RemoveNodeFromTp(ArchType arch, int nodeIndex);
  // A plan of the fixed sequence under the name set before; "" when nothing
  // was made (both jaws, or no tooth moved).
  std::string AutoGenerateNodes(ArchType arch, AutoTreatmentPlanType type);
  // A plan from the start to the current placements of one jaw.
  std::string CreateFinalStateTp(ArchType arch);
  // The IPR block's automatic IPR of the jaw; whether it set any.
  bool CallAutoIpr(ArchType arch);
  // The IPR block holds IPR lists for the jaw.
  bool IsTreatmentPlanExistIpr(ArchType arch);
  // Either jaw's loaded plan holds attachment records / IPR lists.
  bool IsTreatmentPlanExistAttach();
  bool IsTreatmentPlanExistIprWhenLoad();
  int GetEditState() const { return m_editState; }
  ArchType GetEditArch() const { return m_editArch; }
  int GetEditNodeIndex() const { return m_editNodeIndex; }
  int GetPreviousNodeIndex() const { return m_previousNodeIndex; }
  const std::vector<ToothPaceInfo>& GetEditTeeth() const { return m_editTeeth; }
  const std::map<ToothID, ToothPaceInfo>& GetPaceMap() const { return m_paceMap; }
  bool GetIsApplyToAllTeeth() const { return m_isApplyToAllTeeth; }

  // ---- contact depths for the submission ----
  // Only empties the depths; the arguments have no further effect.
  void CalcPointsDeepthInfoForTreatment(ArchType arch, std::string upperFile, std::string lowerFile);
  // stage -> tooth -> mesh point -> signed distance.
  std::map<int, std::map<ToothID, std::map<std::int64_t, double>>> GetDepthInfoForSunmit() const {
    return m_depthInfoForSubmit;
  }
  // Every stage of both plans: each opposing pair's depth, and for pairs that
  // overlap every crown point's distance (a point in several pairs keeps the
  // smallest). A stage lacking a present tooth's placement gets no entry.
  // Both plans get a copy.
  void CalcPointsDeepthInfoForTreatment();
  // The stage's opposing pairs (each tooth's nearest opposing tooth by
  // placed origin and that one's neighbours), each pair once; nothing when a
  // present tooth has no placement at the stage.
  void CalcToothIdsMapForDeepthInfo(int step, std::vector<IntersectionPoints>& pairs);

  // ---- move records and pontics ----
  // Each present tooth's movement over its plan into the mouth's final move
  // map; stops at the first tooth whose plan has no stage.
  void CalcTeethFinalMoveInfoForTreatment(ArchType arch);
  // The tooth's final move record; info unchanged without one.
  void SendFinalMoveInfo(int fdi, SingleToothMoveInfo& info);
  // The tooth's movement since the node before the shown stage (also stored
  // as its previous-node record); info unchanged without a plan or node.
  void SendPreNodeMoveInfo(int fdi, SingleToothMoveInfo& info);
  ToothObject* GetSeletedTooth();
  // Shows or hides both jaws' pontics, now and with every shown stage.
  void SetIsShowPonticTeeth(bool show);
  bool GetIsShowPonticTeeth() const { return m_isShowPonticTeeth; }

  // ---- for the print export ----
  bool IsAttachmentTInstallStep(ArchType arch, int step);
  // The attachments on the jaw's teeth at the stage, placed there; valid
  // right after that stage was shown.
  void GetAttachmentInfo(ArchType arch, int step, std::vector<AttachmentInfoForPrint>& out);

  // ---- submission ----
  // Saves the named plan with its submission files (both plan files, per jaw
  // "_TreatmentInfo.ms"/".stp" and a gum mesh per stage). False when the name
  // is unknown (counts untouched) or any file of either jaw was not written.
  bool SaveTreatmentForSubmit(const std::string& planName, int& upperStageCount, int& lowerStageCount);
  // The named plan's files in the plan folder: stem then "_" or ".", never a
  // name holding "commit"; links skipped.
  void GetTreatmentFilesList(const std::string& planName, std::vector<std::string>& paths);
  // The ".ctm" files of the named plan's gum folder.
  void GetTreatmentGumFilesList(const std::string& planName, std::vector<std::string>& paths);

 private:
  // The loaded plans' attachments shown on both jaws, then the view drawn.
  void ShowLoadedPlans();
  // Sends the typed amount (plus the previous node's component when asked)
  // to the move block.
  void TypedMove(int fdi, int type, const std::string& value, bool rotation, bool fromPreviousNode);
  void RecoveryStageSingleTooth(int step, ToothID tooth);
  void PushAndSaveState();
  static bool IsJaw(ArchType arch) { return arch == kUpperArch || arch == kLowerArch; }
  // The case's plan folder (UTF-8, ends with a separator); empty without a case.
  std::string TreatmentFolder() const;
  // Attachments on a jaw that no open plan holds are in no plan file: the
  // case keeps them in a file of its own while the block is closed.
  std::string AttachmentsWithoutPlanFile() const;
  void LoadAttachmentsWithoutPlan();
  void SaveAttachmentsWithoutPlan();
  // Gives both plans the case and the blocks they work with.
  void WirePlans();
  void ShowCapsOfJaw(ArchType arch);
  // Hides the jaw's IPR labels and frees its IPR lists.
  void ClearIprOfJaw(ArchType arch);
  // Deletes every IPR label and both jaws' IPR lists.
  void ClearAllIprLabels();
  // What a shown stage brings along: pontics, IPR labels, video sub-views.
  void ShowPonticsOfStage(ArchType arch);
  // The IPR labels of the stage; for one tooth shown there (oneTooth) only
  // while the IPR display button is on.
  void ShowIprOfStage(ArchType arch, int step, bool oneTooth = false);
  void UpdateVideoSubViews();

  // ---- editing key stages ----
  void AddToEditTeethList(ToothID tooth);
  void SendEditChanged();
  void UpdateToothPosPace(double pace);
  void UpdateToothDegreePace(double pace);
  int FinishEditNode(ArchType arch, int nodeIndex, bool uniform, double posPace, double degreePace);
  // Regenerates, saves and shows the node's stage; returns that stage.
  int ShowChangedNode(ArchType arch, int nodeIndex);
  void TakeJawTransform(ArchType arch);
  // The edit's node indices follow the shown stage of one jaw.
  void FollowShownStage(ArchType arch, int step);
  int UpdateNodeFromChangeStepNum(ArchType arch, double posPace, double degreePace);
  void UpdatePreviousNodes(ArchType arch);
  void AddNode(int arch);
  void AddAutoNodes(ArchType arch, std::vector<NodeStru>& nodes);
  void ShowPonticsOfJaw(ArchType arch, bool show);
  bool VisibleArchAllows(ArchType arch) const;
  // Names, saves and shows a jaw's plan whose nodes were just set.
  std::string FinishWholePlan(ArchType arch, const std::string& name);
  ArchType m_editArch = kNoArch;
  int m_editNodeIndex = -1;
  int m_previousNodeIndex = 0;
  int m_currentStep[2] = {0, 0};
  int m_totalNum = 0;
  bool m_isShowingStage = false;
  TreatmentPaceType m_paceType = TREATMENT_PACE_BY_VALUE;
  bool m_isApplyToAllTeeth = false;
  std::vector<ToothPaceInfo> m_editTeeth;
  std::map<ToothID, ToothPaceInfo> m_paceMap;
  TreatementRerferenceStepInfo m_referenceStepInfo;
  std::unique_ptr<AutoTreatmentPlanGenerator> m_generator;

  std::unique_ptr<TreatmentPlanObject> m_plans[2];
  bool m_isNeedSave[2] = {false, false};
  // Set when this opening read the case's attachments without a plan: only
  // then may the close write them (a case opened without teeth keeps its file).
  bool m_holdsAttachmentsWithoutPlan = false;
  std::map<std::string, std::string> m_treatmentNameTable;
  std::string m_currentTreatmentName;
  int m_treatmentCount = 0;
  std::vector<FileInfoToUI> m_treatmentList;
  bool m_isShowPonticTeeth = false;
  std::vector<int> m_nodeStepArray[2];
  int m_editState = -1;
  std::vector<int> m_messageTeeth;
  std::map<int, std::map<ToothID, std::map<std::int64_t, double>>> m_depthInfoForSubmit;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(TreatmentPlanFB)
