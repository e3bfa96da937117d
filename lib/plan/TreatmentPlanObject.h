#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/FunctionBlockType.h"
#include "core/ToothID.h"
#include "plan/NodeStru.h"
#include "plan/ToothPaceInfo.h"
#include "plan/ToothStageInfo.h"
#include "plan/TreatmentAttachmentInfo.h"

class AttachmentFB;
class AttachmentObject;
class FunctionBlockManager;
class MolvraData;
class MouthObject;
class MoveArchFB;
class SetIprFB;
class ToothObject;
struct AttachmentInfoForPrint;
struct AttachmentInfoForUI;
struct CollisionInfo;
struct IprInfo;
struct TeethMoveInfo;

// stage -> tooth -> mesh point -> distance, as the plan block computes it.
using TreatmentDepthInfo = std::map<int, std::map<ToothID, std::map<std::int64_t, double>>>;

// The treatment plan of one jaw: key stages (nodes) with every tooth's
// placement and paces, the stages generated between them, and the stage
// ranges of the attachments. A tooth placement is the transform of the
// tooth's CoordinateSystem; distances and turns are taken about its origin.
// It touches the case model and the blocks on the GUI thread only.
class TreatmentPlanObject {
 public:
  // Per-stage pace by default: 0.25 mm and 3 degrees.
  static constexpr double kDefaultPosPace = 0.25;
  static constexpr double kDefaultDegreePace = 3.0;
  // Neighbours whose signed distance is below this (an overlap deeper than
  // 0.15 mm) collide.
  static constexpr double kCollisionDistance = -0.15;

  explicit TreatmentPlanObject(ArchType arch);
  ~TreatmentPlanObject();
  TreatmentPlanObject(const TreatmentPlanObject&) = delete;
  TreatmentPlanObject& operator=(const TreatmentPlanObject&) = delete;

  // ---- wiring ----
  // Empties the plan and takes the present teeth of the jaw; the jaw's live
  // attachments are removed and the records destroyed.
  void ResetPlan();
  void SetData(MolvraData* data, MouthObject* mouth);
  void SetAttachmentFB(AttachmentFB* block) { m_attachmentFB = block; }
  void SetMoveArchFB(MoveArchFB* block) { m_moveArchFB = block; }
  void SetIprFB(::SetIprFB* block) { m_iprFB = block; }
  void SetFunctionBlockManager(FunctionBlockManager* manager) { m_manager = manager; }
  void SetLanguageType(LanguageType language) { m_languageType = language; }
  void SetArchType(ArchType arch) { m_archType = arch; }
  ArchType GetArchType() const { return m_archType; }
  // Shown when the visible jaw is 2 or this plan's jaw.
  void SetArchVisible(int visibleArch);
  void SetTreatmentName(const std::string& name) { m_treatmentName = name; }
  std::string GetTreatmentName() const { return m_treatmentName; }
  // Local plans recompute their node steps from the paces on every generation.
  void SetIsLocal(bool local) { m_isLocal = local; }
  bool GetTreatmentIsLocal() const { return m_isLocal; }
  void SetArchTransform(vtkTransform* transform);
  vtkSmartPointer<vtkTransform> GetArchTransform() const { return m_archTransform; }
  // The jaw's transform := the stored one.
  void RestoreArchTransform();
  // -1 when the plan moves no jaw, else the last stage.
  void GetArchMoveStep(int& step) const;
  void SetDepthInfo(const TreatmentDepthInfo& info);
  void SetApplyArchTransform() { m_applyArchTransform = true; }
  void SetMaxStepNum(int stepNum) { m_maxStepNum = stepNum; }
  // Teeth of the jaw present at the last reset, ascending.
  const std::vector<ToothID>& GetTeeth() const { return m_teeth; }
  const std::map<ToothID, ToothStageInfo>& GetToothStageInfos() const { return m_toothStages; }

  // ---- counting and generating stages ----
  // Every matrix element within 0.001.
  static bool IsTransformEqual(vtkTransform* a, vtkTransform* b);
  // out := end x start^-1, post-multiply.
  static void GetRelativeTransform(vtkTransform* start, vtkTransform* end, vtkTransform* out);
  // Stages one tooth needs from start to end at the paces; at least one for
  // any motion above 1e-6 (mm or degrees); 0 when the placements are equal.
  int GetTwoTransStepNum(vtkTransform* start, vtkTransform* end, double degreePace, double posPace, ToothID tooth);
  // The interval's count, set by its slowest tooth (the later node's paces);
  // -1 without teeth. Leaves each tooth's own count in its minimumStepNum.
  int GetTwoNodesStepNum(NodeStru a, NodeStru b);
  int GetToothTwoNodesStepNum(NodeStru a, NodeStru b, ToothID tooth);
  // (mm, degrees) per stage over n stages, or null when start equals end.
  double* GetPosAndRotatePace(vtkTransform* start, vtkTransform* end, int n, ToothID tooth, double out[2]);
  int GetMinimumStepNum(ToothID tooth) const;
  // Regenerates every stage; false (the stages before the failure kept) when
  // a node other than the last lacks a tooth or an interval cannot be made.
  bool GenerateStages();
  // n placements from start (exclusive) to end (inclusive): the centre on the
  // straight line in equal steps, turned the shorter way in equal angles.
  bool InterpolateTransforms(vtkTransform* start, vtkTransform* end, int n,
                             std::vector<vtkSmartPointer<vtkTransform>>& out, ToothID tooth);
  int GetStepNum() const { return m_stepNum; }
  void ResetSingleToothState(ToothID tooth);

  // ---- nodes ----
  void AddNode();
  void SetNodes(const std::vector<NodeStru>& nodes);
  // Index of the new node built from the current placements, or -1 (plan
  // unchanged) for a stage outside 0 ... last - 1 or a repeated key stage.
  int InsertNode(int stage, std::vector<ToothPaceInfo> entries, bool uniform, TreatmentPaceType paceType,
                 double posPace, double degreePace);
  void UpdateNode(int nodeIndex, std::vector<ToothPaceInfo> entries, bool uniform, TreatmentPaceType paceType,
                  double posPace, double degreePace);
  void RemoveNode(int nodeIndex);
  void BuildEditNode(std::vector<ToothPaceInfo> entries, TreatmentPaceType paceType, bool perTooth);
  double* GetEditNodePace(int nodeIndex, int n, double out[2]);
  double* GetNodePace(int nodeIndex, int n, double out[2]);
  int GetReferenceStep(int nodeIndex);
  void GetToothPace(int nodeIndex, double* posPace, double* degreePace);
  int GetNodeNum() const { return static_cast<int>(m_nodes.size()); }
  int GetNodeStep(int index) const;
  void GetNodes(std::vector<NodeStru>& out) const;
  int GetNodeIndexOfStep(int stage, bool before) const;

  // ---- showing a stage ----
  // The whole jaw at the stage (past the end: the last); returns the stage
  // shown. shownTeeth (may be null) receives the teeth not pulled out.
  int RecoveryStage(int stage, std::vector<ToothID>* shownTeeth);
  // One tooth only, shown even while its jaw is hidden.
  void RecoveryStage(int stage, ToothID tooth);
  int GetCurrentStep() const { return m_currentStep; }

  // ---- attachments and IPR ----
  // Records the tooth's newest attachment, on the teeth from stage 0 to the
  // shown stage.
  void RecordAttaStep(ToothID tooth, bool clampStep);
  // Takes the attachment off from the shown stage backwards.
  void DeleteAtta(AttachmentObject* attachment);
  void AutoClearAtta();
  void AutoUpdateTransform(AttachmentObject* attachment);
  // Records every attachment now on the jaw for the whole plan.
  void DetectAttaBeforeOpenTreatment(ArchType arch);
  // Fits the records to the last stage.
  void ClampAttachmentSteps();
  bool IsAttachmentTInstallStep(int stage) const;
  bool HasAttachments() const { return !m_attachments.empty(); }
  bool HasIpr() const;

  // ---- the plan file ----
  // fileName + "_upper"/"_lower" + ".rtp", without folder.
  std::string GenerateTreatmentFileName(std::string fileName) const;
  // The case's plan folder (UTF-8, ends with a separator); empty without a mouth.
  std::string GetTreatmentFolder() const;
  // Writes the jaw's plan (version 12) under fileName, or its own name when
  // empty, through a safe writer: false (old file kept) when nothing was
  // written, including a plan without nodes or stages. Either submission flag
  // also writes the submission files; false when one of them failed.
  bool SaveTreatment(std::string fileName, bool submitA, bool submitB);
  // The largest plan file a case makes, with margin. Per jaw at most 16
  // teeth; a plan of 1,000 stages (real ones have tens) with a node at every
  // stage takes 1,000 x (4 + 16 x 152) bytes of nodes and 1,000 x 16 x 136 of
  // stages (4.6 MB), IPR on all 15 pairs at every stage 1,000 x 308 (0.3 MB),
  // eight attachments a tooth 128 x 849 plus a shape mesh of about 20 kB each
  // (2.7 MB), and 16 eruption caps whose crowns take well under 1 MB each
  // (16 MB): about 24 MB in all. A larger file is damage.
  static constexpr std::uintmax_t kMaxPlanFileBytes = std::uintmax_t(64) << 20;
  // Reads a plan file of the plan folder; a base name only, no larger than
  // kMaxPlanFileBytes. The file is parsed from the stream first: only a
  // complete parse changes the plan, the jaw's IPR lists, its caps and the
  // current stage (-1); false leaves all of them as they were. The caller
  // regenerates the stages.
  bool ReadTreatmentFromFile(std::string planFileName, bool full);
  // Ascending stages at which attachments are installed: of the plan in
  // memory for an empty name or its own, else of that plan file.
  std::vector<int> GetAttachmentInstallStep(std::string planFileName);
  // A base name that may be joined to the plan folder: not empty, no
  // separator, no "..", no control character.
  static bool IsPlanBaseName(const std::string& name);

  // ---- submission files (name: file name + jaw suffix) ----
  // "<name>_TreatmentInfo.ms": version 1, stage count, the attachment records
  // without meshes, the IPR block. False when it was not written.
  bool SaveAdditionalInfoToMS(std::string name);
  // "<name>_TreatmentInfo.stp", version 4: stage counts, jaw move, depths,
  // per-tooth flags and poses, collisions, final moves, Bolton values.
  bool SaveAdditionalInfoToSTP(std::string name);
  // "<fileName>/Upper_gum_NN.ctm" (or Lower_) for stages 0 ... last, the gum
  // rebuilt for each stage by the blocks that follow the teeth; the jaw's
  // older gum files go first. True when there is nothing to write.
  bool SaveGumToCTMFile(std::string fileName);

  // ---- queries for the views ----
  void GetAttachmentInfoForUI(AttachmentInfoForUI* out) const;
  // The attachments on the teeth at the stage, their meshes placed there.
  void GetAttachmentInfo(int stage, std::vector<AttachmentInfoForPrint>* out);
  void GetIprInfo(IprInfo* out) const;
  void GetCollisionInfo(CollisionInfo* out);
  void GetTeethMoveInfo(TeethMoveInfo* out);
  // First stage at which the two teeth overlap by more than 0.15; -1 none.
  int GetFirstCollisionStep(ToothID a, ToothID b);
  // Signed distance of the two teeth at the stage; +infinity when either has
  // no placement there (no overlap can be claimed).
  double GetTwoTeethDistance(ToothID a, ToothID b, int stage);
  int GetLastMoveStepOfTwoTeeth(ToothID a, ToothID b);
  // Whether the tooth moves between the stage and the next (the last stage:
  // whether it moved into it).
  bool IsToothMovingAtStep(ToothID tooth, int stage);
  // The tooth's matrix at the stage (past the end: the last); null at a
  // negative stage or without stages. Owned by the plan.
  vtkMatrix4x4* GetToothStageMatrix(ToothID tooth, int stage);
  std::map<int, vtkSmartPointer<vtkTransform>> GetToothStepTransforms(ToothID tooth) const;
  vtkSmartPointer<vtkTransform> GetTheLastStepToothTransform(ToothID tooth) const;
  // The tooth is extracted by the end of the plan.
  bool IsToothInLastNode(ToothID tooth) const;
  std::vector<ToothID> GetPullOutTeethList() const;

 private:
  // A new post-multiply transform holding the source's matrix.
  static vtkSmartPointer<vtkTransform> CopyOf(vtkTransform* source);
  ToothObject* Tooth(ToothID tooth) const;
  // The tooth's frame origin in its own coordinates; false without a tooth.
  bool ToothCentre(ToothID tooth, double centre[3]) const;
  // Relative turn folded into 0 ... 180 degrees with its axis.
  static void ShorterTurn(vtkTransform* start, vtkTransform* end, double wxyz[4]);
  // The largest (mm, degrees) per stage of any tooth over n stages; null when
  // no tooth moves.
  double* LargestPace(const NodeStru& from, const NodeStru& to, int n, double out[2]);
  NodeStru NodeFromCurrentPlacements(double posPace, double degreePace) const;
  void ShowAttachmentsOfStage(int stage);
  // The plan file's attachment record from the name through the second
  // auxiliary value, and the jaw's IPR block, as the plan file has them.
  static void WriteAttachmentRecord(std::ostream& out, const TreatmentAttachmentInfo& record);
  void WriteIprBlock(std::ostream& out) const;
  void DestroyAttachmentRecords();
  std::unique_ptr<TreatmentAttachmentInfo> RecordOf(AttachmentObject* attachment) const;
  // A neighbour pair's overlap at a stage as the collision queries need it:
  // exact when the teeth interpenetrate, else some positive value (depths
  // are read only below kCollisionDistance). Kept with the meshes and
  // placements it was measured for.
  struct PairDepth {
    bool measured = false;
    const void* meshes[2] = {nullptr, nullptr};
    vtkMTimeType meshTimes[2] = {0, 0};
    double placements[2][16] = {};
    double depth = 0.0;
  };
  struct PairCollision {
    double lastDepth;  // at the last stage; +infinity without both placements
    int firstStep;     // the first colliding stage, -1 none (or not looked for)
  };
  // Each pair's last-stage depth and, where that collides or `everyFirstStep`
  // is set, its first colliding stage. Only depths whose meshes or
  // placements changed since they were kept are measured, the pairs side by side.
  std::vector<PairCollision> MeasurePairs(const std::vector<std::pair<ToothID, ToothID>>& pairs, bool everyFirstStep);

  double m_posPace = kDefaultPosPace;
  double m_degreePace = kDefaultDegreePace;
  double m_posPaceLevel = 0.0;
  double m_degreePaceLevel = 0.0;
  std::vector<NodeStru> m_nodes;
  std::map<ToothID, ToothStageInfo> m_toothStages;
  std::vector<std::unique_ptr<TreatmentAttachmentInfo>> m_attachments;
  ArchType m_archType;
  bool m_isVisible = false;
  int m_stepNum = 0;
  std::string m_treatmentName;
  int m_currentStep = 0;
  bool m_isLocal = false;
  vtkSmartPointer<vtkTransform> m_archTransform;
  MouthObject* m_mouth = nullptr;
  MolvraData* m_data = nullptr;
  AttachmentFB* m_attachmentFB = nullptr;
  MoveArchFB* m_moveArchFB = nullptr;
  ::SetIprFB* m_iprFB = nullptr;
  TreatmentDepthInfo m_depthInfo;
  std::vector<ToothID> m_teeth;
  NodeStru m_editNode;
  LanguageType m_languageType = 0;
  FunctionBlockManager* m_manager = nullptr;
  bool m_applyArchTransform = true;
  int m_maxStepNum = 0;
  std::map<std::tuple<ToothID, ToothID, int>, PairDepth> m_pairDepths;
};
