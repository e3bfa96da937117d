// Contact depths of the plans for the submission, the movement records of the
// step-design panel and the pontic switch.
#include <algorithm>
#include <limits>

#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "anatomy/PonticTeethObject.h"
#include "arch/OcclusalInterferenceObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "core/SingleToothMoveInfo.h"
#include "plan/AttachmentInfoForPrint.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"

namespace {

// The fourth coordinate is 1, so the matrix's translation acts on the point too. The resulting
// fourth coordinate is dropped without a division, which holds for placements made of rotation and
// translation.
CVector3d MapPoint(vtkMatrix4x4* m, const CVector3d& p) {
  double in[4] = {p[0], p[1], p[2], 1.0}, out[4];
  m->MultiplyPoint(in, out);
  return CVector3d(out[0], out[1], out[2]);
}

// A tooth the mouth does not hold and one marked as pulled out count alike: neither takes part in
// contacts or move records.
bool IsPresent(MouthObject* mouth, ToothID id) {
  ToothObject* tooth = mouth->GetToothObject(id);
  return tooth && !tooth->GetIsPullOut();
}

// Takes the numbers in the move block's working order. The record holds entries 3 and 4 the other
// way round, which SendPreNodeMoveInfo has to undo before it calls this.
SingleToothMoveInfo RecordOf(ToothID id, const double numbers[6]) {
  SingleToothMoveInfo info;
  MoveToothFB::FillRecord(info, id, numbers, false);
  return info;
}

}  // namespace

// Pairs each present tooth with the nearest tooth of the other jaw at this stage and with that
// tooth's two neighbours. The pairs are appended to what the caller passes in; when one placement
// is lacking, nothing is appended.
void TreatmentPlanFB::CalcToothIdsMapForDeepthInfo(int step, std::vector<IntersectionPoints>& pairs) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  std::map<ToothID, CVector3d> origins;
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    if (!IsPresent(mouth, id)) continue;
    vtkMatrix4x4* m = m_plans[GetArchTypeOfTooth(id)]->GetToothStageMatrix(id, step);
    if (!m) return;  // a stage without every placement has no pairs
    // The stage matrix is applied to the tooth's own origin point, so the distances compared below
    // are those of this stage.
    origins[id] = MapPoint(m, mouth->GetToothObject(id)->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN));
  }
  std::vector<IntersectionPoints> found;
  // A pair counts as listed in either order. If tooth 3 has added (3, 30), the later turn of tooth
  // 30 drops (30, 3), so no contact is computed twice.
  auto listed = [&found](ToothID a, ToothID b) {
    return std::any_of(found.begin(), found.end(), [a, b](const IntersectionPoints& p) {
      return (p.toothA == a && p.toothB == b) || (p.toothA == b && p.toothB == a);
    });
  };
  for (const auto& [b, origin] : origins) {
    ToothID nearest = kNoTooth;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [d, other] : origins) {
      if (GetArchTypeOfTooth(d) == GetArchTypeOfTooth(b)) continue;
      const double distance = (other - origin).Length();
      // The comparison is strict and the map runs in ascending id, so of two equally near teeth
      // the lower id wins.
      if (distance < best) {
        best = distance;
        nearest = d;
      }
    }
    // Happens when the other jaw has no present tooth at all.
    if (nearest == kNoTooth) continue;
    ToothObject* before = mouth->GetPreviousTooth(nearest, true);
    ToothObject* after = mouth->GetNextTooth(nearest, true);
    // At most three candidates per tooth. A neighbour can be absent at the end of a row or have no
    // entry in origins, and both cases are skipped.
    for (ToothID d : {nearest, before ? before->GetToothID() : kNoTooth, after ? after->GetToothID() : kNoTooth}) {
      if (d == kNoTooth || !origins.count(d) || listed(b, d)) continue;
      IntersectionPoints entry;
      entry.toothA = b;
      entry.toothB = d;
      // Zero means no contact. CalcPointsDeepthInfoForTreatment goes on with a pair only when its
      // depth has become negative.
      entry.pairDepth = 0.0;
      found.push_back(std::move(entry));
    }
  }
  pairs.insert(pairs.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

// Collects, for each stage from 0 to the last one inclusive, the contact points of each tooth with
// their distances, where a negative distance is an overlap. Without contacts object or stages the
// map stays empty, and the plans still receive it.
void TreatmentPlanFB::CalcPointsDeepthInfoForTreatment() {
  m_depthInfoForSubmit.clear();
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  OcclusalInterferenceObject* contacts = mouth ? mouth->GetOcclusalInterferenceObject() : nullptr;
  const int last = GetTreatmentMaxStepNum();
  if (contacts && last > 0) {
    WirePlans();
    // At or past its jaw's last stage a tooth also carries the jaw's move.
    auto placement = [this](ToothID id, int stage) {
      TreatmentPlanObject* plan = m_plans[GetArchTypeOfTooth(id)].get();
      auto t = vtkSmartPointer<vtkTransform>::New();
      // Must come before Concatenate: with post-multiplication the jaw's move acts after the
      // tooth's own placement, not before it.
      t->PostMultiply();
      // The matrix exists here because CalcToothIdsMapForDeepthInfo gives no pairs for a stage in
      // which a present tooth has none.
      t->SetMatrix(plan->GetToothStageMatrix(id, stage));
      // For a jaw of 20 stages, stage 19 is the plain tooth placement, while stage 20 and later
      // ones add the jaw's move.
      if (stage >= plan->GetStepNum()) t->Concatenate(plan->GetArchTransform());
      t->Update();
      return t;
    };
    for (int stage = 0; stage <= last; ++stage) {
      std::vector<IntersectionPoints> pairs;
      CalcToothIdsMapForDeepthInfo(stage, pairs);
      // Such a stage gets no entry in the map, unlike a stage with pairs but no contact, which
      // gets 32 empty ones.
      if (pairs.empty()) continue;
      std::map<ToothID, std::map<std::int64_t, double>>& teeth = m_depthInfoForSubmit[stage];
      // Indexing creates an empty entry for each tooth number, so a stored stage lists all 32
      // teeth whether they touch or not.
      for (ToothID id = 1; id <= 32; ++id) teeth[id];
      for (IntersectionPoints& pair : pairs) {
        contacts->SubCalcPointsDeepthInfo(pair.toothA, placement(pair.toothA, stage), pair.toothB,
                                          placement(pair.toothB, stage), pair);
        if (pair.pairDepth >= 0) continue;
        // The two teeth have separate point numbers, so each side is merged under its own tooth.
        // One tooth can occur in several pairs of a stage.
        for (const auto& [side, points] :
             {std::make_pair(pair.toothA, &pair.pointDepthsA), std::make_pair(pair.toothB, &pair.pointDepthsB)}) {
          std::map<std::int64_t, double>& merged = teeth[side];
          for (const auto& [point, distance] : *points) {
            if (distance > 0) continue;  // only points in contact go to the submission
            // A point touched in two pairs keeps its deepest value: -0.10 followed by -0.25 leaves
            // -0.25. A distance of exactly 0 counts as contact.
            auto slot = merged.emplace(point, distance);
            if (!slot.second) slot.first->second = std::min(slot.first->second, distance);
          }
        }
      }
    }
  }
  // Both plans always get the result, so a plan never keeps older depths.
  for (auto& plan : m_plans) plan->SetDepthInfo(m_depthInfoForSubmit);
}

// Measures each present tooth's placement at its jaw's last stage and stores the result in the
// mouth, where SendFinalMoveInfo reads it. It has to run again whenever the stages are
// regenerated.
void TreatmentPlanFB::CalcTeethFinalMoveInfoForTreatment(ArchType arch) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  auto* move = m_functionBlockManager
                   ? dynamic_cast<MoveToothFB*>(m_functionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH))
                   : nullptr;
  if (!mouth || !move) return;
  for (ToothID id : GetToothIDsOfArch(arch)) {
    if (!IsPresent(mouth, id)) continue;
    TreatmentPlanObject* plan = m_plans[GetArchTypeOfTooth(id)].get();
    if (plan->GetStepNum() <= 0) return;
    // Stages are numbered from 0, so the step count is itself the number of the last stage.
    vtkMatrix4x4* m = plan->GetToothStageMatrix(id, plan->GetStepNum());
    if (!m) continue;
    auto pose = vtkSmartPointer<vtkTransform>::New();
    pose->SetMatrix(m);
    double numbers[6] = {0, 0, 0, 0, 0, 0};
    move->CalculateToothTranslationComponents(id, numbers, pose, true);
    mouth->GetFinalMoveInfoRef(id) = RecordOf(id, numbers);
  }
}

// Leaves info as the caller filled it when the number names no tooth or no final record has been
// stored, which shows as tooth number 0.
void TreatmentPlanFB::SendFinalMoveInfo(int fdi, SingleToothMoveInfo& info) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  const ToothID id = FDIToToothID(fdi);
  if (!mouth || id == kNoTooth) return;
  SingleToothMoveInfo record;
  mouth->GetFinalMoveInfo(id, record);
  if (record.toothNumber != 0) info = record;
}

// Fills info with the tooth's change since the previous node. It also overwrites the tooth's
// current move record in the mouth, so it is more than a query.
void TreatmentPlanFB::SendPreNodeMoveInfo(int fdi, SingleToothMoveInfo& info) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  auto* move = m_functionBlockManager
                   ? dynamic_cast<MoveToothFB*>(m_functionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH))
                   : nullptr;
  const ToothID id = FDIToToothID(fdi);
  const ArchType arch = GetArchTypeOfTooth(id);
  // The jaw test must stand before the plan lookup, because the arch is used as an index.
  if (!mouth || !move || !IsJaw(arch) || !mouth->GetToothObject(id)) return;
  TreatmentPlanObject* plan = m_plans[arch].get();
  if (plan->GetStepNum() <= 0) return;
  // The node the shown stage or the edit counts from, as the last shown stage
  // set it (while a node is added at a node's stage, that node itself).
  const int nodeStep = plan->GetNodeStep(m_previousNodeIndex);
  // A negative node step means there is no such node, so there is no placement to compare with.
  vtkMatrix4x4* m = nodeStep < 0 ? nullptr : plan->GetToothStageMatrix(id, nodeStep);
  if (!m) return;
  auto pose = vtkSmartPointer<vtkTransform>::New();
  pose->SetMatrix(m);
  double atPrevious[6] = {0, 0, 0, 0, 0, 0};
  move->CalculateToothTranslationComponents(id, atPrevious, pose, false);
  const SingleToothMoveInfo previousRecord = RecordOf(id, atPrevious);
  mouth->GetCurrentMoveInfoRef(id) = previousRecord;

  SingleToothMoveInfo current;
  mouth->GetPreNodeMoveInfo(id, current);
  // Back to the block's working order (tip before torque) for the texts.
  const int order[6] = {0, 1, 2, 4, 3, 5};
  double differences[6];
  // With 5 in current.values[3] and 2 in the previous record, the difference 3 goes to
  // differences[4]. RecordOf then swaps entries 3 and 4 back, so info ends up in record order.
  for (int k = 0; k < 6; ++k) differences[order[k]] = current.values[k] - previousRecord.values[k];
  info = RecordOf(id, differences);
}

ToothObject* TreatmentPlanFB::GetSeletedTooth() {
  auto* move = m_functionBlockManager
                   ? dynamic_cast<MoveToothFB*>(m_functionBlockManager->GetFunctionBlock(FB_MOVE_TOOTH))
                   : nullptr;
  return move ? move->GetSelectedTooth() : nullptr;
}

// The flag is kept even without case data, since confirming, cancelling and removing a node read
// it to decide whether the pontics come back.
void TreatmentPlanFB::SetIsShowPonticTeeth(bool show) {
  m_isShowPonticTeeth = show;
  if (!m_molvraData) return;
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  std::vector<ToothID> refresh;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    PonticTeethObject* pontics = m_molvraData->GetPonticTeethObject(jaw);
    if (!pontics) continue;
    if (renderer) pontics->SetRenderer(renderer);
    pontics->SetIsShowPonticTeeth(show);
    for (ToothID id : GetToothIDsOfArch(jaw))
      if (mouth && mouth->GetToothObject(id)) {
        // One tooth is enough to have its jaw refreshed, so at most two ids are sent.
        refresh.push_back(id);
        break;
      }
  }
  if (m_functionBlockManager && !refresh.empty()) m_functionBlockManager->OnTeethMove(refresh);
  Render();
}

// The jaw test guards the index: kBothArch has no plan of its own and gives false.
bool TreatmentPlanFB::IsAttachmentTInstallStep(ArchType arch, int step) {
  return IsJaw(arch) && m_plans[arch]->IsAttachmentTInstallStep(step);
}

// The plans are wired before they are asked. For kBothArch, out stays untouched.
void TreatmentPlanFB::GetAttachmentInfo(ArchType arch, int step, std::vector<AttachmentInfoForPrint>& out) {
  if (!IsJaw(arch)) return;
  WirePlans();
  m_plans[arch]->GetAttachmentInfo(step, &out);
}
