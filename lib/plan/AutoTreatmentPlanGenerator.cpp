/*
 * Builds the key stages of an automatic plan for one jaw. Generate resets an internal plan, takes
 * its first two nodes as start and target, and has BuildToothStages interpolate a separate path
 * per tooth. The sequence chosen by the type then lists, node by node, which tooth groups go to
 * which fraction of their paths. BuildNodes turns those lists into nodes through ApplyMove and
 * IndexOf.
 */
#include "plan/AutoTreatmentPlanGenerator.h"

#include <iostream>

#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanObject.h"

namespace {

// The tooth groups of the sequences, upper jaw then lower jaw, in processing order.
struct Groups {
  std::vector<ToothID> secondMolars, firstMolars, secondPremolars, firstPremolars, canines, incisors, incisorsLeapfrog,
      lateralIncisors, centralIncisors, centralIncisorsAndFirstMolars;
};

Groups GroupsOf(ArchType arch) {
  if (arch == kUpperArch)
    return {{2, 15}, {3, 14}, {4, 13}, {5, 12}, {6, 11}, {8, 7, 9, 10}, {7, 10, 8, 9}, {7, 10}, {8, 9}, {8, 9, 3, 14}};
  if (arch == kLowerArch)
    return {{31, 18},         {30, 19},         {29, 20}, {28, 21}, {27, 22},
            {25, 26, 24, 23}, {26, 23, 25, 24}, {26, 23}, {25, 24}, {25, 24, 30, 19}};
  return {};
}

}  // namespace

AutoTreatmentPlanGenerator::AutoTreatmentPlanGenerator(MouthObject* mouth) : m_mouthObject(mouth) {}

AutoTreatmentPlanGenerator::~AutoTreatmentPlanGenerator() = default;

void AutoTreatmentPlanGenerator::SetCaseData(MolvraData* data, MouthObject* mouth) {
  m_caseData = data;
  m_mouthObject = mouth;
  if (m_plan) m_plan->SetData(data, mouth);
}

// The reference can point into the map that the next run clears, so callers must not hold it
// across Generate; an unknown tooth gets the shared empty list.
const std::vector<vtkSmartPointer<vtkTransform>>& AutoTreatmentPlanGenerator::GetToothStages(ToothID tooth) const {
  static const std::vector<vtkSmartPointer<vtkTransform>> kNone;
  const auto found = m_toothStageTransforms.find(tooth);
  return found == m_toothStageTransforms.end() ? kNone : found->second;
}

void AutoTreatmentPlanGenerator::Generate(ArchType arch, MouthObject* mouth, AutoTreatmentPlanType type) {
  if (!m_plan) m_plan = std::make_unique<TreatmentPlanObject>(arch);
  m_mouthObject = mouth;
  m_plan->SetData(m_caseData, mouth);
  m_plan->SetArchType(arch);
  m_plan->ResetPlan();
  m_plan->AddNode();
  BuildToothStages(arch, type);
}

void AutoTreatmentPlanGenerator::BuildToothStages(ArchType arch, AutoTreatmentPlanType type) {
  m_type = type;
  m_toothStageTransforms.clear();
  m_plan->GetNodes(m_generatedNodes);
  // With fewer than two nodes there is no start and target to interpolate between; the run ends
  // with no tooth paths and the plan's own nodes as the result.
  if (m_generatedNodes.size() < 2) return;
  // Deep copies, because BuildNodes clears m_generatedNodes and rebuilds it from these two.
  m_startNode.DeepCopy(m_generatedNodes[0]);
  m_targetNode.DeepCopy(m_generatedNodes[1]);
  for (ToothID id : GetToothIDsOfArch(arch)) {
    if (!m_mouthObject || !m_mouthObject->GetToothObject(id)) continue;
    int w = m_plan->GetToothTwoNodesStepNum(m_startNode, m_targetNode, id);
    // Upper incisors (and canines for M-type) take twice the stages when short.
    if (type == NonVTypeDistalization && id >= 7 && id <= 10 && w <= 7) w *= 2;
    // A tooth is doubled at most once, since the three tests differ in type or in teeth. For
    // MTypeExtraction and tooth 8, a step count of 5 becomes 10, while 6 stays 6.
    if (type == MTypeExtraction && id >= 7 && id <= 10 && w <= 5) w *= 2;
    if (type == MTypeExtraction && (id == 6 || id == 11) && w <= 6) w *= 2;
    // Indexing creates the entry even when the tooth does not move; ApplyMove skips such an empty
    // list, so the tooth keeps its start placement until the target node.
    std::vector<vtkSmartPointer<vtkTransform>>& stages = m_toothStageTransforms[id];
    if (w > 0) {
      const auto from = m_startNode.teeth.find(id);
      const auto to = m_targetNode.teeth.find(id);
      if (from != m_startNode.teeth.end() && to != m_targetNode.teeth.end())
        m_plan->InterpolateTransforms(from->second.transform, to->second.transform, w, stages, id);
    }
    std::cout << "toothid:" << id << ";  size: " << stages.size() << "\n";
  }
  switch (type) {
    case VTypeDistalization:
      GenerateVTypeDistalization(arch);
      break;
    case NonVTypeDistalization:
      GenerateNonVTypeDistalization(arch);
      break;
    case LeapfrogExtraction:
      GenerateLeapfrogExtraction(arch);
      break;
    case MTypeExtraction:
      GenerateMTypeExtraction(arch);
      break;
  }
}

// Divisions round down: for n = 7, Half gives 3, Last 6, FourTenths 2 (from 2.8) and a Fraction of
// 2/3 gives 4. n must be at least 1, or Last would wrap around, and a below b keeps a Fraction
// inside the list.
std::size_t AutoTreatmentPlanGenerator::IndexOf(const Move& move, std::size_t n) {
  switch (move.pick) {
    case Pick::Half:
      return n / 2;
    case Pick::Last:
      return n - 1;
    case Pick::FourTenths:
      return static_cast<std::size_t>(static_cast<double>(4 * n) / 10.0);
    case Pick::Fraction:
      break;
  }
  return (n * move.a) / move.b;
}

void AutoTreatmentPlanGenerator::ApplyMove(NodeStru& node, const Move& move) {
  for (ToothID id : move.teeth) {
    ToothObject* tooth = m_mouthObject ? m_mouthObject->GetToothObject(id) : nullptr;
    const auto stages = m_toothStageTransforms.find(id);
    if (!tooth || stages == m_toothStageTransforms.end() || stages->second.empty()) continue;
    const std::size_t n = stages->second.size();
    const std::size_t index = IndexOf(move, n);
    ToothNodeInfo info;
    info.toothId = id;
    info.transform->SetMatrix(stages->second[index]->GetMatrix());
    info.isPullOut = tooth->GetIsPullOut() ? 1 : 0;
    info.posPace = 0.25;
    info.degreePace = 3.0;
    node.teeth[id] = info;
    if (move.traceNode == 0 || (id != 8 && id != 9)) continue;
    const char* label = id == 8 ? "A1" : "B1";
    if (move.traceNode == 1) std::cout << label << " size:" << n << "\n";
    if (move.traceNode == 6)
      std::cout << label << (id == 8 ? " nide65 index:" : " nide6 index:") << index << "\n";
    else
      std::cout << label << " nide" << move.traceNode << " index:" << index << "\n";
  }
}

// A node starts as a deep copy of the one before, so a tooth without a move stays where its last
// move left it. The start goes first and the target last, so five lists of moves give seven nodes.
void AutoTreatmentPlanGenerator::BuildNodes(const std::vector<std::vector<Move>>& nodes) {
  m_generatedNodes.clear();
  NodeStru first;
  first.DeepCopy(m_startNode);
  m_generatedNodes.push_back(first);
  for (const std::vector<Move>& moves : nodes) {
    NodeStru node;
    node.DeepCopy(m_generatedNodes.back());
    for (const Move& move : moves) ApplyMove(node, move);
    m_generatedNodes.push_back(node);
  }
  NodeStru last;
  last.DeepCopy(m_targetNode);
  m_generatedNodes.push_back(last);
}

// The groups move from back to front, one finishing its path in the node where the next reaches
// half. Canines stop at half and incisors are not listed, so the target node brings them the rest
// of the way.
void AutoTreatmentPlanGenerator::GenerateVTypeDistalization(ArchType arch) {
  const Groups g = GroupsOf(arch);
  BuildNodes({
      {{g.secondMolars, Pick::Half}},
      {{g.secondMolars, Pick::Last}, {g.firstMolars, Pick::Half}},
      {{g.firstMolars, Pick::Last}, {g.secondPremolars, Pick::Half}},
      {{g.secondPremolars, Pick::Last}, {g.firstPremolars, Pick::Half}},
      {{g.firstPremolars, Pick::Last}, {g.canines, Pick::Half}},
  });
}

void AutoTreatmentPlanGenerator::GenerateNonVTypeDistalization(ArchType arch) {
  const Groups g = GroupsOf(arch);
  // Incisors advance by a seventh of their path per node beside the other groups: with 14 stages
  // the indices are 2, 4, 6, 8, 10 and 12, and the target node completes the path.
  auto incisors = [&g](unsigned a) { return Move{g.incisors, Pick::Fraction, a, 7, static_cast<int>(a)}; };
  BuildNodes({
      {{g.secondMolars, Pick::Half}, incisors(1)},
      {{g.secondMolars, Pick::Last}, {g.firstMolars, Pick::Half}, incisors(2)},
      {{g.firstMolars, Pick::Last}, {g.secondPremolars, Pick::Half}, incisors(3)},
      {{g.secondPremolars, Pick::Last}, {g.firstPremolars, Pick::Half}, incisors(4)},
      {{g.firstPremolars, Pick::Last}, {g.canines, Pick::Half}, incisors(5)},
      {{g.canines, Pick::Last}, incisors(6)},
  });
}

// Canines and incisors take turns: canines with 20 stages go to index 8, 14 and 19, incisors with
// 12 stages to index 4, 8 and 10. First premolars have no move here and change only in the target
// node.
void AutoTreatmentPlanGenerator::GenerateLeapfrogExtraction(ArchType arch) {
  const Groups g = GroupsOf(arch);
  BuildNodes({
      {{g.canines, Pick::FourTenths}},
      {{g.incisorsLeapfrog, Pick::Fraction, 1, 3}, {g.secondPremolars, Pick::Half}},
      {{g.secondPremolars, Pick::Last}, {g.canines, Pick::Fraction, 7, 10}},
      {{g.firstMolars, Pick::Last}, {g.incisors, Pick::Fraction, 2, 3, 4}},
      {{g.secondMolars, Pick::Half}, {g.canines, Pick::Last}},
      {{g.secondMolars, Pick::Last}, {g.incisors, Pick::Fraction, 5, 6, 6}},
  });
}

// The front groups start one node apart on paths cut into sixths, fifths and fourths. With 12, 10
// and 8 stages, canines, lateral and central incisors thus all advance by 2 indices per node.
void AutoTreatmentPlanGenerator::GenerateMTypeExtraction(ArchType arch) {
  const Groups g = GroupsOf(arch);
  auto part = [](const std::vector<ToothID>& teeth, unsigned a, unsigned b) {
    return Move{teeth, Pick::Fraction, a, b};
  };
  BuildNodes({
      {part(g.canines, 1, 6)},
      {part(g.canines, 2, 6), part(g.lateralIncisors, 1, 5)},
      {part(g.canines, 3, 6),
       part(g.lateralIncisors, 2, 5),
       part(g.centralIncisors, 1, 4),
       {g.secondPremolars, Pick::Half}},
      {{g.secondPremolars, Pick::Last},
       part(g.canines, 4, 6),
       part(g.lateralIncisors, 3, 5),
       part(g.centralIncisorsAndFirstMolars, 2, 4)},
      {{g.firstMolars, Pick::Last},
       {g.secondMolars, Pick::Half},
       part(g.canines, 5, 6),
       part(g.lateralIncisors, 4, 5),
       part(g.centralIncisors, 3, 4)},
  });
}
