// Adding, inserting, changing and removing key stages.
#include <algorithm>

#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanObject.h"

namespace {

// The paces of the entry for the tooth (the last match), or the defaults.
void PacesOfEntry(const std::vector<ToothPaceInfo>& entries, ToothID tooth, double& posPace, double& degreePace) {
  posPace = TreatmentPlanObject::kDefaultPosPace;
  degreePace = TreatmentPlanObject::kDefaultDegreePace;
  for (const ToothPaceInfo& entry : entries)
    if (entry.toothId == tooth) {
      posPace = entry.posPace;
      degreePace = entry.degreePace;
    }
}

}  // namespace

// Transforms are copied, so moving a tooth later does not change a node already built. A tooth of
// m_teeth that is no longer in the mouth still gets an entry, with a default placement and the
// given paces.
NodeStru TreatmentPlanObject::NodeFromCurrentPlacements(double posPace, double degreePace) const {
  NodeStru node;
  for (ToothID id : m_teeth) {
    ToothNodeInfo info;
    info.toothId = id;
    if (ToothObject* tooth = Tooth(id)) {
      info.transform = CopyOf(tooth->GetCoordinateSystem()->GetTransform());
      info.isPullOut = tooth->GetIsPullOut() ? 1 : 0;
    }
    info.posPace = posPace;
    info.degreePace = degreePace;
    node.teeth[id] = info;
  }
  return node;
}

void TreatmentPlanObject::AddNode() {
  // The first call makes a start node at step 0 whose placements stay at their defaults, so the
  // current placements have something to be counted from. It remains even when the second node is
  // not added.
  if (m_nodes.empty()) {
    NodeStru first;
    first.step = 0;
    for (ToothID id : m_teeth) {
      ToothNodeInfo info;
      info.toothId = id;
      if (ToothObject* tooth = Tooth(id)) info.isPullOut = tooth->GetIsPullOut() ? 1 : 0;
      first.teeth[id] = info;
    }
    m_nodes.push_back(first);
  }
  NodeStru node = NodeFromCurrentPlacements(kDefaultPosPace, kDefaultDegreePace);
  const int n = GetTwoNodesStepNum(m_nodes.back(), node);
  if (n <= 0) return;  // the teeth stand as at the last node
  // Steps are running totals: with 12 stages so far and 5 more needed, the new node stands at 17.
  m_stepNum += n;
  node.step = m_stepNum;
  m_nodes.push_back(node);
}

// Steps are counted afresh, except that the first node keeps its own. Each node is compared with
// the last one kept, and one that needs no stage is dropped: counts of 4, 0 and 6 leave two
// further nodes, at steps 4 and 10.
void TreatmentPlanObject::SetNodes(const std::vector<NodeStru>& nodes) {
  m_nodes.clear();
  m_stepNum = 0;
  for (const NodeStru& node : nodes) {
    if (m_nodes.empty()) {
      m_nodes.push_back(node);
      continue;
    }
    const int n = GetTwoNodesStepNum(m_nodes.back(), node);
    if (n <= 0) continue;
    m_stepNum += n;
    m_nodes.push_back(node);
    m_nodes.back().step = m_stepNum;
  }
}

int TreatmentPlanObject::InsertNode(int stage, std::vector<ToothPaceInfo> entries, bool uniform,
                                    TreatmentPaceType paceType, double posPace, double degreePace) {
  if (m_stepNum <= 0 || stage < 0 || stage >= m_stepNum || m_nodes.empty()) return -1;
  // With fewer than three nodes the new one goes to index 1 whatever the stage; from three on, the
  // stage picks the place.
  const bool forward = m_nodes.size() < 3;
  NodeStru node = NodeFromCurrentPlacements(posPace, degreePace);
  // For a uniform pace by reference step, all teeth keep the shared paces set above.
  if (forward && !(uniform && paceType == TREATMENT_PACE_BY_REFERENCE_STEP))
    for (auto& [id, info] : node.teeth) PacesOfEntry(entries, id, info.posPace, info.degreePace);
  // All nodes are compared, not just the neighbours, and before the node list or m_stepNum
  // changes, so -1 leaves both as they were.
  for (const NodeStru& existing : m_nodes)
    if (GetTwoNodesStepNum(existing, node) == 0) return -1;  // repeats a key stage

  if (forward) {
    m_stepNum += GetTwoNodesStepNum(m_nodes.back(), node);
    // Called for its side effect: it leaves each tooth's own count for the interval from the first
    // node to the new one.
    GetTwoNodesStepNum(m_nodes.front(), node);
    m_nodes.insert(m_nodes.begin() + 1, node);
    LOG_INFO("MSG#", "TreatmentPlanObject::InsertNode", "#", "Forward insert node, done!~");
    return 1;
  }
  // u becomes the last node in the list whose step is not past the stage: steps 0, 8 and 15 with
  // stage 10 give u = 1, and the new node lands at index 2.
  std::size_t u = 0;
  for (std::size_t k = 0; k < m_nodes.size(); ++k)
    if (m_nodes[k].step <= stage) u = k;
  m_stepNum += GetTwoNodesStepNum(m_nodes[u], node);
  m_nodes.insert(m_nodes.begin() + static_cast<long>(u) + 1, node);
  // Only the teeth's own counts follow from this.
  for (std::size_t k = u; k + 1 < m_nodes.size(); ++k) GetTwoNodesStepNum(m_nodes[k], m_nodes[k + 1]);
  LOG_INFO("MSG#", "TreatmentPlanObject::InsertNode", "#", "Back insert node, done!~");
  return static_cast<int>(u) + 1;
}

void TreatmentPlanObject::UpdateNode(int nodeIndex, std::vector<ToothPaceInfo> entries, bool uniform,
                                     TreatmentPaceType paceType, double posPace, double degreePace) {
  if (nodeIndex < 0 || nodeIndex >= GetNodeNum()) return;
  const bool sharedPaces = uniform && paceType == TREATMENT_PACE_BY_REFERENCE_STEP;
  // Placements are never changed on node 0, which has no interval before it to check against.
  if (!entries.empty() && nodeIndex >= 1) {
    NodeStru changed;
    // The edit is made on a deep copy, so a refused change leaves the plan's node untouched.
    changed.DeepCopy(m_nodes[nodeIndex]);
    for (const ToothPaceInfo& entry : entries) {
      const auto stage = m_toothStages.find(entry.toothId);
      if (stage == m_toothStages.end()) continue;
      ToothNodeInfo& info = changed.teeth[entry.toothId];
      info.toothId = entry.toothId;
      info.transform = CopyOf(entry.transform);
      info.posPace = sharedPaces ? posPace : entry.posPace;
      info.degreePace = sharedPaces ? degreePace : entry.degreePace;
      info.isPullOut = stage->second.isPullOut;
    }
    const int g = GetTwoNodesStepNum(m_nodes[nodeIndex - 1], changed);
    // -1 stands for "no next node" and passes the test below, where only 0, a placement equal to
    // the next node's, is refused. The interval before must need at least one stage.
    const int h = nodeIndex + 1 < GetNodeNum() ? GetTwoNodesStepNum(changed, m_nodes[nodeIndex + 1]) : -1;
    if (g >= 1 && h != 0) m_nodes[nodeIndex].DeepCopy(changed);
  }
  // This runs even when the entries were refused, and it overrides any paces they set.
  if (uniform)
    for (ToothID id : m_teeth) {
      const auto info = m_nodes[nodeIndex].teeth.find(id);
      if (info == m_nodes[nodeIndex].teeth.end()) continue;
      info->second.posPace = posPace;
      info->second.degreePace = degreePace;
    }
}

// Only the list changes here; m_stepNum, the steps of the other nodes and the generated stages are
// not adjusted.
void TreatmentPlanObject::RemoveNode(int nodeIndex) {
  if (nodeIndex < 0 || nodeIndex >= GetNodeNum()) return;
  m_nodes.erase(m_nodes.begin() + nodeIndex);
}

// The edit node stands apart from m_nodes. GetEditNodePace and GetReferenceStep measure against
// it, so it has to be rebuilt after teeth move or they answer for the older placements. Its step
// is carried across the rebuild.
void TreatmentPlanObject::BuildEditNode(std::vector<ToothPaceInfo> entries, TreatmentPaceType paceType, bool perTooth) {
  const int step = m_editNode.step;
  m_editNode = NodeFromCurrentPlacements(kDefaultPosPace, kDefaultDegreePace);
  m_editNode.step = step;
  if (paceType != TREATMENT_PACE_BY_VALUE) return;
  for (auto& [id, info] : m_editNode.teeth) {
    if (perTooth) {
      PacesOfEntry(entries, id, info.posPace, info.degreePace);
    } else if (entries.size() >= 2) {
      // The first entry speaks for all teeth, but only when there are two or more entries; with
      // fewer, the default paces stay.
      info.posPace = entries.front().posPace;
      info.degreePace = entries.front().degreePace;
    }
  }
}

// The two maxima are found separately and may come from different teeth: paces of (0.2 mm, 1
// degree) and (0.1 mm, 3 degrees) give (0.2, 3). On null, out is left unwritten.
double* TreatmentPlanObject::LargestPace(const NodeStru& from, const NodeStru& to, int n, double out[2]) {
  double best[2] = {0.0, 0.0};
  bool any = false;
  for (ToothID id : m_teeth) {
    const auto a = from.teeth.find(id);
    const auto b = to.teeth.find(id);
    if (a == from.teeth.end() || b == to.teeth.end()) continue;
    double pace[2];
    if (!GetPosAndRotatePace(a->second.transform, b->second.transform, n, id, pace)) continue;
    any = any || pace[0] > 0.0 || pace[1] > 0.0;
    best[0] = std::max(best[0], pace[0]);
    best[1] = std::max(best[1], pace[1]);
  }
  if (!any) return nullptr;
  out[0] = best[0];
  out[1] = best[1];
  return out;
}

double* TreatmentPlanObject::GetEditNodePace(int nodeIndex, int n, double out[2]) {
  if (nodeIndex < 0 || nodeIndex >= GetNodeNum()) return nullptr;
  return LargestPace(m_nodes[nodeIndex], m_editNode, n, out);
}

double* TreatmentPlanObject::GetNodePace(int nodeIndex, int n, double out[2]) {
  // A node's pace describes the interval that ends at it, so node 0 has none. GetEditNodePace
  // accepts 0 because there the edit node is the end.
  if (nodeIndex <= 0 || nodeIndex >= GetNodeNum()) return nullptr;
  return LargestPace(m_nodes[nodeIndex - 1], m_nodes[nodeIndex], n, out);
}

int TreatmentPlanObject::GetReferenceStep(int nodeIndex) {
  if (nodeIndex < 0 || nodeIndex >= GetNodeNum()) return -1;
  return GetTwoNodesStepNum(m_nodes[nodeIndex], m_editNode);
}

void TreatmentPlanObject::GetToothPace(int nodeIndex, double* posPace, double* degreePace) {
  if (nodeIndex <= 0 || nodeIndex >= GetNodeNum()) {
    if (posPace) *posPace = m_posPace;
    if (degreePace) *degreePace = m_degreePace;
    return;
  }
  // The first tooth with an entry in the node answers for the whole node, even where teeth have
  // different paces. If no tooth has one, the outputs are not written, so callers should set them
  // beforehand.
  for (ToothID id : m_teeth) {
    const auto info = m_nodes[nodeIndex].teeth.find(id);
    if (info == m_nodes[nodeIndex].teeth.end()) continue;
    if (posPace) *posPace = info->second.posPace;
    if (degreePace) *degreePace = info->second.degreePace;
    LOG_INFO("MSG#", "TreatmentPlanObject::GetToothPace", "#", "posPace: ", info->second.posPace,
             "  degreePace: ", info->second.degreePace);
    return;
  }
}

int TreatmentPlanObject::GetNodeStep(int index) const {
  return index < 0 || index >= GetNodeNum() ? -1 : m_nodes[index].step;
}

// Appends to out; whatever it already holds stays in front.
void TreatmentPlanObject::GetNodes(std::vector<NodeStru>& out) const {
  out.insert(out.end(), m_nodes.begin(), m_nodes.end());
}

// With steps 0, 8 and 15, stage 8 gives index 0 when before is set and 1 otherwise. The result is
// also 0 when no node qualifies or the plan has no nodes, so check GetNodeNum() before using it as
// an index.
int TreatmentPlanObject::GetNodeIndexOfStep(int stage, bool before) const {
  int index = 0;
  for (int k = 0; k < GetNodeNum(); ++k)
    if (before ? m_nodes[k].step < stage : m_nodes[k].step <= stage) index = k;
  return index;
}
