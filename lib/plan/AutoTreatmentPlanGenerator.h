#pragma once

#include <map>
#include <memory>
#include <vector>

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ToothID.h"
#include "plan/AutoTreatmentPlanType.h"
#include "plan/NodeStru.h"

class MolvraData;
class MouthObject;
class TreatmentPlanObject;

// Turns the start and the current placement of one jaw into the key stages
// of a fixed sequence: groups of teeth reach given fractions of their own
// interpolated paths node by node. No files, no windows.
class AutoTreatmentPlanGenerator {
 public:
  explicit AutoTreatmentPlanGenerator(MouthObject* mouth);
  ~AutoTreatmentPlanGenerator();
  AutoTreatmentPlanGenerator(const AutoTreatmentPlanGenerator&) = delete;
  AutoTreatmentPlanGenerator& operator=(const AutoTreatmentPlanGenerator&) = delete;

  void SetCaseData(MolvraData* data, MouthObject* mouth);
  void Reset() { m_generatedNodes.clear(); }
  void Generate(ArchType arch, MouthObject* mouth, AutoTreatmentPlanType type);
  std::vector<NodeStru> GetNodes() const { return m_generatedNodes; }
  // The tooth's interpolated stages of the last run (empty when unmoved).
  const std::vector<vtkSmartPointer<vtkTransform>>& GetToothStages(ToothID tooth) const;

 private:
  void BuildToothStages(ArchType arch, AutoTreatmentPlanType type);
  void GenerateVTypeDistalization(ArchType arch);
  void GenerateNonVTypeDistalization(ArchType arch);
  void GenerateLeapfrogExtraction(ArchType arch);
  void GenerateMTypeExtraction(ArchType arch);

  // How a move picks the entry of a list of n stages.
  enum class Pick { Half, Last, Fraction, FourTenths };
  struct Move {
    std::vector<ToothID> teeth;
    Pick pick = Pick::Half;
    unsigned a = 0;
    unsigned b = 1;
    int traceNode = 0;  // the incisor trace label's node, 0 none
  };
  // Node 0, one node per list of moves, then the target node.
  void BuildNodes(const std::vector<std::vector<Move>>& nodes);
  void ApplyMove(NodeStru& node, const Move& move);
  static std::size_t IndexOf(const Move& move, std::size_t n);

  std::unique_ptr<TreatmentPlanObject> m_plan;
  std::vector<NodeStru> m_generatedNodes;
  NodeStru m_startNode;
  NodeStru m_targetNode;
  std::map<ToothID, std::vector<vtkSmartPointer<vtkTransform>>> m_toothStageTransforms;
  MouthObject* m_mouthObject = nullptr;
  MolvraData* m_caseData = nullptr;
  AutoTreatmentPlanType m_type = VTypeDistalization;
};
