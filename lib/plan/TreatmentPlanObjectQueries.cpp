// Facts derived from the stages, for the views, the print export and the IPR
// block. None of them changes the plan.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <vtkNew.h>
#include <vtkTransformPolyDataFilter.h>

#include "attachment/AttachmentObject.h"
#include "attachment/SetIprFB.h"
#include "core/ConsoleLog.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"
#include "plan/AttachmentInfoForPrint.h"
#include "plan/AttachmentInfoForUI.h"
#include "plan/CollisionInfo.h"
#include "plan/IprInfo.h"
#include "plan/TeethMoveInfo.h"
#include "plan/TreatmentPlanObject.h"

namespace {

std::string OneDecimal(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.1lf", value);
  return text;
}

// The last stage at which each tooth (FDI) of the table moves; 0 when never.
std::map<int, int> LastMoveSteps(const TeethMoveInfo& table) {
  std::map<int, int> last;
  for (const ToothMoveEntry& entry : table.items) {
    int& step = last[entry.toothFDI];
    if (entry.isMoving) step = std::max(step, entry.step);
  }
  return last;
}

int LastMoveOfPair(const std::map<int, int>& last, ToothID a, ToothID b) {
  const auto fa = last.find(ToothIDToFDI(a));
  const auto fb = last.find(ToothIDToFDI(b));
  return std::max(fa == last.end() ? 0 : fa->second, fb == last.end() ? 0 : fb->second);
}

}  // namespace

vtkMatrix4x4* TreatmentPlanObject::GetToothStageMatrix(ToothID tooth, int stage) {
  const auto info = m_toothStages.find(tooth);
  if (stage < 0 || info == m_toothStages.end() || info->second.stageTransforms.empty()) return nullptr;
  const std::map<int, vtkSmartPointer<vtkTransform>>& stages = info->second.stageTransforms;
  int wanted = stage;
  if (stage >= static_cast<int>(stages.size())) {
    if (stage < m_stepNum) return nullptr;
    wanted = m_stepNum;
  }
  const auto found = stages.find(wanted);
  if (found == stages.end() || !found->second) return nullptr;
  found->second->Update();
  return found->second->GetMatrix();
}

std::map<int, vtkSmartPointer<vtkTransform>> TreatmentPlanObject::GetToothStepTransforms(ToothID tooth) const {
  const auto info = m_toothStages.find(tooth);
  return info == m_toothStages.end() ? std::map<int, vtkSmartPointer<vtkTransform>>() : info->second.stageTransforms;
}

vtkSmartPointer<vtkTransform> TreatmentPlanObject::GetTheLastStepToothTransform(ToothID tooth) const {
  if (m_stepNum <= 0 || m_nodes.empty() || m_teeth.empty()) return nullptr;
  const auto info = m_nodes.back().teeth.find(tooth);
  return info == m_nodes.back().teeth.end() ? nullptr : info->second.transform;
}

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

bool TreatmentPlanObject::IsToothMovingAtStep(ToothID tooth, int stage) {
  vtkMatrix4x4* m1 = GetToothStageMatrix(tooth, stage);
  if (!m1) return false;
  vtkMatrix4x4* m2 = GetToothStageMatrix(tooth, stage < m_stepNum ? stage + 1 : stage - 1);
  if (m2) return !CCommonMethod::isMatrixEqual(m1, m2);
  vtkNew<vtkMatrix4x4> identity;
  return !CCommonMethod::isMatrixEqual(m1, identity);
}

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

int TreatmentPlanObject::GetFirstCollisionStep(ToothID a, ToothID b) {
  for (int stage = 0; stage <= m_stepNum; ++stage)
    if (GetTwoTeethDistance(a, b, stage) < kCollisionDistance) return stage;
  return -1;
}

int TreatmentPlanObject::GetLastMoveStepOfTwoTeeth(ToothID a, ToothID b) {
  TeethMoveInfo table;
  GetTeethMoveInfo(&table);
  return LastMoveOfPair(LastMoveSteps(table), a, b);
}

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

void TreatmentPlanObject::GetCollisionInfo(CollisionInfo* out) {
  if (!out) return;
  out->archType = m_archType;
  std::map<int, int> lastMoves;
  bool haveMoves = false;
  for (ToothID a : GetToothIDsOfArch(m_archType)) {
    ToothObject* tooth = Tooth(a);
    if (!tooth || tooth->GetIsPullOut()) continue;
    ToothObject* next = m_mouth->GetNextTooth(a, true);
    if (!next) continue;
    const ToothID b = next->GetToothID();
    const double x = GetTwoTeethDistance(a, b, m_stepNum);
    if (!(x < kCollisionDistance)) continue;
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
        {GetFirstCollisionStep(a, b), LastMoveOfPair(lastMoves, a, b), ToothIDToFDI(a), ToothIDToFDI(b), text, x});
  }
  out->count = static_cast<int>(out->items.size());
}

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

void TreatmentPlanObject::GetAttachmentInfo(int stage, std::vector<AttachmentInfoForPrint>* out) {
  if (!out) return;
  for (const auto& record : m_attachments) {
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
    info.shape->DeepCopy(filter->GetOutput());
    info.isCutIntoTooth = record->name == "g3" || record->name == "g4";
    out->push_back(info);
  }
}
