// Facts derived from the stages, for the views, the print export and the IPR
// block. None of them changes the plan.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

#include <vtkNew.h>
#include <vtkTransformPolyDataFilter.h>

#include "attachment/AttachmentObject.h"
#include "attachment/SetIprFB.h"
#include "core/ConsoleLog.h"
#include "core/MouthObject.h"
#include "core/SamePose.h"
#include "core/ToothObject.h"
#include "core/WorkerPool.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"
#include "plan/AttachmentInfoForPrint.h"
#include "plan/AttachmentInfoForUI.h"
#include "plan/CollisionInfo.h"
#include "attachment/IprInfo.h"
#include "plan/TeethMoveInfo.h"
#include "plan/TreatmentPlanObject.h"

namespace {

// The text keeps one decimal and the sign, so 0.34 gives "0.3" and 0.04 gives "0.0"; snprintf cuts
// off whatever would not fit into the buffer.
std::string OneDecimal(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.1lf", value);
  return text;
}

// The last stage at which each tooth (FDI) of the table moves; 0 when never.
std::map<int, int> LastMoveSteps(const TeethMoveInfo& table) {
  std::map<int, int> last;
  for (const ToothMoveEntry& entry : table.items) {
    // The lookup itself adds the tooth with 0, so a tooth that is listed but never moves still
    // gets an entry. Taking the maximum makes the order of the rows irrelevant.
    int& step = last[entry.toothFDI];
    if (entry.isMoving) step = std::max(step, entry.step);
  }
  return last;
}

// A tooth without an entry counts as 0, the same as one that never moves. Last moves of 3 and 7
// give 7.
int LastMoveOfPair(const std::map<int, int>& last, ToothID a, ToothID b) {
  const auto fa = last.find(ToothIDToFDI(a));
  const auto fb = last.find(ToothIDToFDI(b));
  return std::max(fa == last.end() ? 0 : fa->second, fb == last.end() ? 0 : fb->second);
}

}  // namespace

// Returns the matrix inside the stored transform, not a copy: the caller must neither free it nor
// write to it, and must not keep it once the stages are generated again. Null means the tooth has
// no placement at that stage.
vtkMatrix4x4* TreatmentPlanObject::GetToothStageMatrix(ToothID tooth, int stage) {
  const auto info = m_toothStages.find(tooth);
  if (stage < 0 || info == m_toothStages.end() || info->second.stageTransforms.empty()) return nullptr;
  const std::map<int, vtkSmartPointer<vtkTransform>>& stages = info->second.stageTransforms;
  int wanted = stage;
  // Stages are numbered from 0 without gaps, so the map size is the first missing stage. Requests
  // at or past m_stepNum fall back to the last stage: with 10 steps and 11 stored placements,
  // stage 15 reads stage 10. If only 5 placements are stored, stage 7 gives null.
  if (stage >= static_cast<int>(stages.size())) {
    if (stage < m_stepNum) return nullptr;
    wanted = m_stepNum;
  }
  const auto found = stages.find(wanted);
  if (found == stages.end() || !found->second) return nullptr;
  found->second->Update();
  return found->second->GetMatrix();
}

// The map is a copy but its transforms are shared with the plan, so changing one of them changes
// the stage itself.
std::map<int, vtkSmartPointer<vtkTransform>> TreatmentPlanObject::GetToothStepTransforms(ToothID tooth) const {
  const auto info = m_toothStages.find(tooth);
  return info == m_toothStages.end() ? std::map<int, vtkSmartPointer<vtkTransform>>() : info->second.stageTransforms;
}

// Reads the placement from the last node, not from the generated stages, yet gives null until
// there is at least one step. The transform is shared with the node.
vtkSmartPointer<vtkTransform> TreatmentPlanObject::GetTheLastStepToothTransform(ToothID tooth) const {
  if (m_stepNum <= 0 || m_nodes.empty() || m_teeth.empty()) return nullptr;
  const auto info = m_nodes.back().teeth.find(tooth);
  return info == m_nodes.back().teeth.end() ? nullptr : info->second.transform;
}

// True only for a tooth that the last node marks as pulled out; mere presence in the node is not
// enough. With fewer than two nodes the answer is false.
bool TreatmentPlanObject::IsToothInLastNode(ToothID tooth) const {
  if (m_nodes.size() < 2) return false;
  const auto info = m_nodes.back().teeth.find(tooth);
  return info != m_nodes.back().teeth.end() && info->second.isPullOut != 0;
}

std::vector<ToothID> TreatmentPlanObject::GetPullOutTeethList() const {
  std::vector<ToothID> teeth;
  if (m_nodes.size() < 2) return teeth;
  for (ToothID id : m_teeth)
    if (IsToothInLastNode(id)) teeth.push_back(id);
  return teeth;
}

// A stage counts as moving when its placement differs from the next one. The last stage has no
// next one and looks back instead, so with 10 steps the stages 9 and 10 compare the same two
// placements and give the same answer.
bool TreatmentPlanObject::IsToothMovingAtStep(ToothID tooth, int stage) {
  vtkMatrix4x4* m1 = GetToothStageMatrix(tooth, stage);
  if (!m1) return false;
  vtkMatrix4x4* m2 = GetToothStageMatrix(tooth, stage < m_stepNum ? stage + 1 : stage - 1);
  // A round-off between two stages is no move.
  if (m2) return !IsSamePose(m1, m2);
  // Reached when there is no second placement, for example at stage 0 of a plan without steps,
  // where the neighbour would be stage -1.
  return !IsUnmovedPose(m1);
}

// Measures afresh on each call and keeps nothing, unlike MeasurePairs. Infinity stands for a
// missing tooth, a missing placement or a failed measurement, so a test against a collision limit
// reads it as no contact.
double TreatmentPlanObject::GetTwoTeethDistance(ToothID a, ToothID b, int stage) {
  constexpr double kNoDistance = std::numeric_limits<double>::infinity();
  ToothObject* toothA = Tooth(a);
  ToothObject* toothB = Tooth(b);
  vtkMatrix4x4* ma = GetToothStageMatrix(a, stage);
  vtkMatrix4x4* mb = GetToothStageMatrix(b, stage);
  if (!toothA || !toothB || !ma || !mb) return kNoDistance;
  vtkNew<vtkTransform> ta, tb;
  ta->SetMatrix(ma);
  tb->SetMatrix(mb);
  const ToothCollision result =
      CPolydataMethods::distance_mesh_2_mesh(toothA->GetToothPolyData(), ta, toothB->GetToothPolyData(), tb);
  return result.m_Flag ? result.m_Distance : kNoDistance;
}

// Passing true makes the search run even if the pair is clear at the last stage. The result is -1
// when no stage collides.
int TreatmentPlanObject::GetFirstCollisionStep(ToothID a, ToothID b) {
  return MeasurePairs({{a, b}}, true).front().firstStep;
}

// Works in two passes: the calling thread gathers meshes, placements and cache entries, then the
// workers measure one pair each. Results come back in the order of the pairs. Pairs must be
// distinct, because a worker writes the cache entries of its pair without a lock.
std::vector<TreatmentPlanObject::PairCollision> TreatmentPlanObject::MeasurePairs(
    const std::vector<std::pair<ToothID, ToothID>>& pairs, bool everyFirstStep) {
  constexpr double kNoDistance = std::numeric_limits<double>::infinity();
  struct Stage {
    PairDepth* kept = nullptr;  // null: a tooth has no placement there
    double placements[2][16];
  };
  struct Job {
    vtkPolyData* meshes[2] = {nullptr, nullptr};
    vtkMTimeType times[2] = {0, 0};
    std::vector<Stage> stages;
  };
  // Everything VTK would change or build (matrices, modification times,
  // search trees) is read here; the workers only measure.
  std::vector<Job> jobs(pairs.size());
  // Neighbouring pairs share a tooth, as (1, 2) and (2, 3) do, so this set keeps a mesh from being
  // prepared twice.
  std::set<vtkPolyData*> prepared;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto [a, b] = pairs[k];
    ToothObject* teeth[2] = {Tooth(a), Tooth(b)};
    Job& job = jobs[k];
    // Stages 0 and m_stepNum both count, hence the extra one. Sizing comes before the check for
    // missing teeth, so even a skipped pair has a last stage to ask for, and its null entry reads
    // as infinity.
    job.stages.resize(static_cast<std::size_t>(std::max(0, m_stepNum) + 1));
    if (!teeth[0] || !teeth[1]) continue;
    for (int side = 0; side < 2; ++side) {
      job.meshes[side] = teeth[side]->GetToothPolyData();
      job.times[side] = job.meshes[side] ? job.meshes[side]->GetMTime() : 0;
      if (job.meshes[side] && prepared.insert(job.meshes[side]).second)
        CPolydataMethods::PrepareDistanceTree(job.meshes[side]);
    }
    for (int stage = 0; stage <= m_stepNum; ++stage) {
      vtkMatrix4x4* matrices[2] = {GetToothStageMatrix(a, stage), GetToothStageMatrix(b, stage)};
      if (!matrices[0] || !matrices[1]) continue;
      Stage& entry = job.stages[static_cast<std::size_t>(stage)];
      // The numbers are copied out, so the workers never touch the shared matrices.
      for (int side = 0; side < 2; ++side)
        std::memcpy(entry.placements[side], matrices[side]->GetData(), sizeof(entry.placements[side]));
      // New entries are inserted here, on one thread only. The address must stay valid while
      // further entries are added, since the workers use it later.
      entry.kept = &m_pairDepths[{a, b, stage}];
    }
  }
  // One slot per pair exists before the workers start, so each writes its own slot and the vector
  // never grows under them.
  std::vector<PairCollision> out(pairs.size(), PairCollision{kNoDistance, -1});
  WorkerPool::Shared().ParallelFor(jobs.size(), [&](std::size_t k) {
    Job& job = jobs[k];
    // Measures one stage, or returns the kept depth if neither the placements nor the meshes have
    // changed since it was taken.
    auto depth = [&job](int stage) {
      Stage& entry = job.stages[static_cast<std::size_t>(stage)];
      if (!entry.kept) return kNoDistance;
      PairDepth& kept = *entry.kept;
      // The comparison is bit by bit: the slightest change of a placement forces a new
      // measurement. The modification times below catch a mesh that was edited in place and kept
      // its address.
      const bool same = kept.measured && std::memcmp(kept.placements, entry.placements, sizeof(kept.placements)) == 0;
      if (same && kept.meshes[0] == job.meshes[0] && kept.meshes[1] == job.meshes[1] &&
          kept.meshTimes[0] == job.times[0] && kept.meshTimes[1] == job.times[1])
        return kept.depth;
      vtkNew<vtkTransform> ta, tb;
      ta->SetMatrix(entry.placements[0]);
      tb->SetMatrix(entry.placements[1]);
      // The depth is read only below kCollisionDistance, where the
      // penetration form gives the exact value.
      const ToothCollision result =
          CPolydataMethods::distance_mesh_2_mesh(job.meshes[0], ta, job.meshes[1], tb, CVector3d(), nullptr, nullptr,
                                                 CPolydataMethods::VertexValues::kPenetration);
      kept.measured = true;
      kept.meshes[0] = job.meshes[0];
      kept.meshes[1] = job.meshes[1];
      kept.meshTimes[0] = job.times[0];
      kept.meshTimes[1] = job.times[1];
      std::memcpy(kept.placements, entry.placements, sizeof(kept.placements));
      kept.depth = result.m_Flag ? result.m_Distance : kNoDistance;
      return kept.depth;
    };
    const int last = static_cast<int>(job.stages.size()) - 1;
    out[k].lastDepth = depth(last);
    // Written as a negated comparison so that a depth that is not a number also counts as no
    // overlap.
    if (!everyFirstStep && !(out[k].lastDepth < kCollisionDistance)) return;
    // The scan runs upwards from 0 because an overlap may come and go: with contact at stages 3, 4
    // and 10 the answer is 3. The last stage, measured above, is then served from the kept entry.
    for (int stage = 0; stage <= last; ++stage)
      if (depth(stage) < kCollisionDistance) {
        out[k].firstStep = stage;
        return;
      }
  });
  return out;
}

// Builds the movement table of the whole arch for a single pair. Teeth left out of that table
// count as 0.
int TreatmentPlanObject::GetLastMoveStepOfTwoTeeth(ToothID a, ToothID b) {
  TeethMoveInfo table;
  GetTeethMoveInfo(&table);
  return LastMoveOfPair(LastMoveSteps(table), a, b);
}

// Rows are appended without clearing the list. Each listed tooth gives m_stepNum + 1 rows, so 14
// teeth over 20 steps give 294.
void TreatmentPlanObject::GetTeethMoveInfo(TeethMoveInfo* out) {
  if (!out) return;
  out->archType = m_archType;
  for (ToothID id : GetToothIDsOfArch(m_archType)) {
    ToothObject* tooth = Tooth(id);
    if (!tooth || tooth->GetIsPullOut() || tooth->GetToothType() == TOOTH_TYPE_IMPLANT) continue;
    for (int stage = 0; stage <= m_stepNum; ++stage)
      out->items.push_back({ToothIDToFDI(id), stage, IsToothMovingAtStep(id, stage)});
  }
}

// Pairs each tooth that is not pulled out with its next one and reports the pairs that overlap at
// the last stage. An overlap that has cleared by then is not listed.
void TreatmentPlanObject::GetCollisionInfo(CollisionInfo* out) {
  if (!out) return;
  out->archType = m_archType;
  std::vector<std::pair<ToothID, ToothID>> pairs;
  for (ToothID a : GetToothIDsOfArch(m_archType)) {
    ToothObject* tooth = Tooth(a);
    if (!tooth || tooth->GetIsPullOut()) continue;
    ToothObject* next = m_mouth->GetNextTooth(a, true);
    if (next) pairs.emplace_back(a, next->GetToothID());
  }
  const std::vector<PairCollision> measured = MeasurePairs(pairs, false);
  std::map<int, int> lastMoves;
  bool haveMoves = false;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto [a, b] = pairs[k];
    const double x = measured[k].lastDepth;
    if (!(x < kCollisionDistance)) continue;
    // The text drops the sign and the numeric field keeps it: a depth of -0.34 reads "0.3" beside
    // the value -0.34.
    const std::string text = OneDecimal(std::abs(x));
    LOG_INFO(text);
    if (!haveMoves) {
      // One movement table serves every overlapping pair.
      TeethMoveInfo table;
      GetTeethMoveInfo(&table);
      lastMoves = LastMoveSteps(table);
      haveMoves = true;
    }
    out->items.push_back(
        {measured[k].firstStep, LastMoveOfPair(lastMoves, a, b), ToothIDToFDI(a), ToothIDToFDI(b), text, x});
  }
  out->count = static_cast<int>(out->items.size());
}

// The uninstall step is passed on as stored, so the open-ended markers -1 and kToTheEnd can reach
// the caller.
void TreatmentPlanObject::GetAttachmentInfoForUI(AttachmentInfoForUI* out) const {
  if (!out) return;
  out->archType = m_archType;
  out->count = static_cast<int>(m_attachments.size());
  for (const auto& record : m_attachments)
    out->items.push_back({ToothIDToFDI(record->toothId), record->installStep, record->uninstallStep, record->name});
}

void TreatmentPlanObject::GetIprInfo(IprInfo* out) const {
  if (!out) return;
  out->archType = m_archType;
  const IPRStepMap* steps = m_iprFB ? m_iprFB->Getm_WholeIPRMap(m_archType) : nullptr;
  if (steps)
    for (const auto& [step, list] : *steps) {
      if (!list) continue;
      for (const IPRValueInfo& e : *list) {
        StepValueEntry entry;
        // The step comes from the entry itself, not from the key of the map it is filed under.
        entry.secondStep = e.step;
        entry.firstToothFDI = ToothIDToFDI(e.toothId);
        entry.secondToothFDI = ToothIDToFDI(e.neighbourToothId);
        entry.valueText = OneDecimal(e.value);
        entry.value = e.value;
        out->items.push_back(entry);
      }
    }
  out->count = static_cast<int>(out->items.size());
}

// Appends a placed copy of each attachment that is on at the stage. It reads the records as they
// stand and neither shows nor removes an attachment.
void TreatmentPlanObject::GetAttachmentInfo(int stage, std::vector<AttachmentInfoForPrint>* out) {
  if (!out) return;
  for (const auto& record : m_attachments) {
    // An uninstall step of -1 means open-ended. ShowAttachmentsOfStage rewrites it to kToTheEnd,
    // but a record may be read here before that, so both forms are accepted.
    if (!record->IsOnAtStage(stage) && !(record->uninstallStep == -1 && record->installStep <= stage)) continue;
    vtkMatrix4x4* toothStage = GetToothStageMatrix(record->toothId, stage);
    if (!toothStage) {
      LOG_WARNING("tooth ", record->toothId, " has no placement at stage ", stage, "; its attachment is left out");
      continue;
    }
    // A record whose attachment is not shown carries its own copy of it.
    AttachmentObject* live = record->attachment;
    vtkSmartPointer<vtkTransform> edit = live ? live->GetEditTransform() : record->editTransform;
    vtkSmartPointer<vtkTransform> placement = live ? live->GetPlacementTransform() : record->placementTransform;
    vtkSmartPointer<vtkPolyData> mesh = live ? live->GetPolyData() : record->shape;
    if (!edit || !placement || !mesh) continue;
    vtkNew<vtkTransform> t;
    // With PostMultiply each matrix acts after those already added: first the edit, then the
    // placement on the tooth, then the tooth's own move to the stage. Another order would put the
    // attachment elsewhere.
    t->PostMultiply();
    t->Concatenate(edit->GetMatrix());
    t->Concatenate(placement->GetMatrix());
    t->Concatenate(toothStage);
    t->Update();
    vtkNew<vtkTransformPolyDataFilter> filter;
    filter->SetInputData(mesh);
    filter->SetTransform(t);
    // Placed in double precision, so that the stage adds no rounding of its own.
    filter->SetOutputPointsPrecision(vtkAlgorithm::DOUBLE_PRECISION);
    filter->Update();
    AttachmentInfoForPrint info;
    info.toothId = live && live->GetToothObject() ? live->GetToothObject()->GetToothID() : record->toothId;
    info.shape = vtkSmartPointer<vtkPolyData>::New();
    // A deep copy, because the filter and its output end with this pass of the loop.
    info.shape->DeepCopy(filter->GetOutput());
    info.isCutIntoTooth = record->name == "g3" || record->name == "g4";
    out->push_back(info);
  }
}
