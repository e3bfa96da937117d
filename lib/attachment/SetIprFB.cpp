/*
 * Keeps the IPR values of each jaw by treatment step and shows, edits and saves them through one
 * label per pair of adjacent teeth, keyed by the id of the pair's first tooth. InitialIprObject
 * builds the labels from the pair midpoints. PlaySingleStep then fills them from the earlier
 * steps, the current step and, for pairs with no value, the mesh overlap at the last stage. Clicks
 * end in ChangeTheReductionValue or DeleteIpr, which change the step lists and save the plan. The
 * step lists are raw pointers owned by m_WholeIPRMap, while m_IprObjects owns the labels.
 */
#include "attachment/SetIprFB.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "attachment/IprObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MessageBoxInfo.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "attachment/IprInfo.h"
#include "attachment/StagedPlan.h"

namespace {

// Values below this are not worth a label.
constexpr double kShownValue = 0.15;
// One click on a triangle moves the value by this much.
constexpr double kStepValue = 0.1;
// A click up is refused when its result would pass this value.
constexpr double kMaxValue = 1.2;
// A click down needs a value above this, so the result stays above 0.15 and the label remains
// showable: 0.3 goes down to 0.2, but 0.2 is refused.
constexpr double kMinValueForDown = 0.25;
// Distance from the contact point to the label point, in world units.
constexpr double kLabelDistance = 12.0;

std::string ValueText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1lf", value);
  return text;
}

// A null transform counts as identity, so callers can pass a missing jaw or actor transform
// straight through.
CVector3d Apply(vtkLinearTransform* transform, const CVector3d& p) {
  CVector3d out = p;
  if (transform) transform->TransformPoint(p.Data(), out.Data());
  return out;
}

}  // namespace

SetIprFB::SetIprFB() { m_type = FB_SET_IPR; }

// The step lists are plain pointers, so clearing the map alone would leak them;
// Clearm_IPRMapWithStep deletes each one first.
SetIprFB::~SetIprFB() {
  m_FAMidpoints.clear();
  Clearm_IPRMapWithStep(kBothArch);
  m_CollisionSums[0].clear();
  m_CollisionSums[1].clear();
  m_IprObjects.clear();
}

// ---------------------------------------------------------------- plumbing

StagedPlan* SetIprFB::PlanBlock() {
  // The lookup is cached. InitialIprObject and OnFBOpen reset the pointer to null to force a new
  // one. The result stays null when no block is registered or the cast fails.
  if (!m_TreatmentPlanFB && m_functionBlockManager)
    m_TreatmentPlanFB = dynamic_cast<StagedPlan*>(m_functionBlockManager->GetFunctionBlock(FB_TREATMENT_PLAN));
  return m_TreatmentPlanFB;
}

// Returns null for a pair without a label; the pointer is borrowed and ends with DeleteLabels.
IprObject* SetIprFB::Label(ToothID key) const {
  const auto found = m_IprObjects.find(key);
  return found == m_IprObjects.end() ? nullptr : found->second.get();
}

// A true result also guarantees that m_TreatmentPlanFB is set, because PlanBlock has just filled
// it. Several methods dereference that member directly on the strength of this check.
bool SetIprFB::PlanOpen(ArchType arch) {
  StagedPlan* plan = PlanBlock();
  return plan && plan->GetTreatmentIsOpen(arch);
}

void SetIprFB::SavePlan(ArchType arch) {
  StagedPlan* plan = PlanBlock();
  if (!plan) return;
  // The jaw is marked for saving before the save call, which itself takes no jaw.
  plan->SetIsSaveTreatmentFile(arch, true);
  plan->SaveTreatmentFile();
}

// The 2-D parts of a label do not follow the camera by themselves, so each one is placed anew from
// the current projection before drawing.
void SetIprFB::UpdateLabelsAndRender(bool render) {
  for (auto& entry : m_IprObjects) entry.second->UpdatePosition();
  if (render) Render();
}

// Pointers handed out by Label or GetIprObjects are dangling after this.
void SetIprFB::DeleteLabels() {
  for (auto& entry : m_IprObjects) entry.second->SetVisible(false);
  m_IprObjects.clear();
}

// ---------------------------------------------------------------- step maps

IPRStepMap* SetIprFB::Getm_WholeIPRMap(ArchType arch) { return IsJaw(arch) ? &m_WholeIPRMap[arch] : nullptr; }

// On success the map owns the list and later deletes it, so it must come from new. A negative
// step, a null list, a value that is no jaw, or a step already filled is refused, and the list
// then stays with the caller.
void SetIprFB::SetSingleStepIPRList(int step, std::list<IPRValueInfo>* list, ArchType arch) {
  IPRStepMap* steps = Getm_WholeIPRMap(arch);
  if (step < 0 || !list || !steps || steps->count(step)) return;
  (*steps)[step] = list;
}

void SetIprFB::Clearm_IPRMapWithStep(ArchType arch) {
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    // kBothArch clears both jaws; a value that is neither jaw nor kBothArch clears nothing.
    if (arch != kBothArch && arch != jaw) continue;
    for (auto& entry : m_WholeIPRMap[jaw]) delete entry.second;
    m_WholeIPRMap[jaw].clear();
  }
}

void SetIprFB::ClearWhenCloseTreatmentPlan() {
  DeleteLabels();
  Clearm_IPRMapWithStep(kBothArch);
}

// True as soon as the jaw holds one step list. This relies on DeleteIpr removing lists that become
// empty.
bool SetIprFB::IsAutoSetIpr(ArchType arch) const { return IsJaw(arch) && !m_WholeIPRMap[arch].empty(); }

const std::map<ToothID, double>& SetIprFB::GetCollisionSums(ArchType arch) const {
  // The reference must outlive the call, so a value that is no jaw gets a static empty map.
  static const std::map<ToothID, double> none;
  return IsJaw(arch) ? m_CollisionSums[arch] : none;
}

void SetIprFB::SetIprVisibleButtonFlag(bool on) {
  InitialIprObject();
  // The flag must be set before OnArchVisible below, which shows labels while the block is closed
  // only if it is on.
  m_IprVisibleButtonDown = on;
  if (!on) {
    SetArchIPRFollowerDisOrHid(kUpperArch, false);
    SetArchIPRFollowerDisOrHid(kLowerArch, false);
    Render();
    return;
  }
  OnArchVisible(m_molvraData ? m_molvraData->GetVisibleArch() : kNoArch);
}

// ---------------------------------------------------------------- lifecycle

void SetIprFB::OnFBOpen() {
  if (!m_molvraData) return;
  ArchType jaw = m_molvraData->GetVisibleArch();
  const bool pending = m_PendingAutoSet;
  // A jaw left pending by AutoSetIpr replaces the visible one for this opening; the flag is
  // cleared once the labels are shown.
  if (pending) jaw = m_PendingAutoSetArch;
  m_TreatmentPlanFB = nullptr;
  PlanBlock();
  // Labels and midpoints must exist first: the overlap computation runs over m_FAMidpoints, and
  // PlaySingleStep writes into the labels.
  InitialIprObject();
  for (ArchType j : {kUpperArch, kLowerArch}) {
    if (jaw != kBothArch && jaw != j) continue;
    if (!PlanOpen(j)) continue;
    ComputeCollisionSumValueWhenModuleIsOpened(j);
    PlaySingleStep(j, m_TreatmentPlanFB->GetCurrentStep(j), false);
  }
  OnArchVisible(jaw);
  if (pending) m_PendingAutoSet = false;
  Render();
}

// Labels and step lists survive a close; only the overlaps are dropped, so the next opening
// computes them again. OnArchVisible can bring labels back when the visible button is still down.
void SetIprFB::OnFBClose() {
  for (auto& entry : m_IprObjects) entry.second->SetVisible(false);
  m_CollisionSums[0].clear();
  m_CollisionSums[1].clear();
  OnArchVisible(m_molvraData ? m_molvraData->GetVisibleArch() : kNoArch);
  Render();
}

// Unlike OnFBClose, this also destroys the labels, the midpoints and the step lists.
void SetIprFB::OnFBExit() {
  DeleteLabels();
  m_FAMidpoints.clear();
  Clearm_IPRMapWithStep(kBothArch);
  m_CollisionSums[0].clear();
  m_CollisionSums[1].clear();
}

// The step lists are kept across the pair of calls, so entered values come back; only the overlaps
// and the display are rebuilt.
void SetIprFB::OnResponseRecoverToInitState() {
  OnFBClose();
  OnFBOpen();
}

void SetIprFB::InitialIprObject() {
  // The plan is looked up anew on each call, even when the labels already exist, and before the
  // midpoints, which leave out teeth according to it.
  m_TreatmentPlanFB = nullptr;
  PlanBlock();
  if (!m_molvraData || !m_renderWindowManager) return;
  const std::string folder = m_molvraData->GetExePath(true);
  // Labels are built once. To rebuild them, for instance after the set of teeth changed,
  // DeleteLabels has to run first.
  if (!m_IprObjects.empty()) return;
  const int exist = m_molvraData->GetExistArch();
  if (exist == kBothArch) {
    m_FAMidpoints.clear();
    ComputeMidpointOfFALineWithTwoAdjacentTeeth(kUpperArch);
    ComputeMidpointOfFALineWithTwoAdjacentTeeth(kLowerArch);
  } else if (IsJaw(exist)) {
    ComputeMidpointOfFALineWithTwoAdjacentTeeth(exist);
  }
  // SetOneItemPosition writes to m_FAMidpoints, so the loop below runs over a copy of the keys.
  std::vector<ToothID> keys;
  for (const auto& entry : m_FAMidpoints) keys.push_back(entry.first);
  for (ToothID key : keys) {
    auto label =
        std::make_unique<IprObject>(m_renderWindowManager->GetRenderer(), folder, key, 0.0f, m_FAMidpoints[key]);
    label->InitActors();
    IprObject* raw = label.get();
    m_IprObjects[key] = std::move(label);
    raw->SetVisible(false);
    // InitActors uses a default placement; this replaces it with the one computed from the teeth.
    // The label must already be in m_IprObjects to be found.
    SetOneItemPosition(key);
  }
}

// ---------------------------------------------------------------- display

void SetIprFB::ComputeIPRSumValueWhenModuleIsNotOpened(std::map<ToothID, double>& sums, ArchType arch) {
  if (!IsJaw(arch)) return;
  for (const auto& step : m_WholeIPRMap[arch])
    for (const IPRValueInfo& entry : *step.second) sums[entry.toothId] += entry.value;
}

void SetIprFB::ComputeIPRSumValueWhenModuleIsOpened(std::map<ToothID, double>& sums, ArchType arch, int step) {
  if (!IsJaw(arch)) return;
  for (const auto& entry : m_WholeIPRMap[arch]) {
    // The map is ordered by step, so the first step not before the current one ends the loop. With
    // 0.2 at step 0, 0.3 at step 2 and 0.1 at step 3, step 3 gives 0.5; its own 0.1 is drawn
    // separately.
    if (entry.first >= step) break;
    for (const IPRValueInfo& value : *entry.second) sums[value.toothId] += value.value;
  }
}

void SetIprFB::SetIPRVectorText(ToothID tooth, double x, bool atCurrentStep, bool isOverlap) {
  const double v = std::fabs(x);
  // A small value leaves the label as it was, neither hidden nor changed. PlaySingleStep therefore
  // hides the whole jaw before it calls this.
  if (v < kShownValue) return;
  IprObject* label = Label(tooth);
  if (!label) return;
  label->SetIprValue(v);
  label->SetVisible(true);
  // Three looks: an overlap not yet turned into a value is blue without background or triangles, a
  // value of the current step is red, and a total of earlier steps is grey. The red state is set
  // only for the current step, the one DeleteIpr works on.
  if (isOverlap) {
    label->SetTextProperty(CVector3d(0, 0, 1));
    label->SetRedState(false);
    label->SetLabelVisible(false);
  } else if (atCurrentStep) {
    label->SetTextProperty(CVector3d(1, 0, 0));
    label->SetRedState(true);
    label->SetLabelVisible(true);
  } else {
    label->SetTextProperty(CVector3d(0.4, 0.4, 0.4));
    label->SetRedState(false);
    label->SetLabelVisible(true);
  }
}

void SetIprFB::PlaySingleStep(ArchType arch, int step, bool /*flag*/) {
  if (!IsJaw(arch)) return;
  for (auto& entry : m_IprObjects)
    if (InJaw(entry.first, arch)) entry.second->SetVisible(false);
  std::map<ToothID, double> totals;
  if (GetIsFBOpened() || m_IprVisibleButtonDown)
    ComputeIPRSumValueWhenModuleIsOpened(totals, arch, step);
  else
    ComputeIPRSumValueWhenModuleIsNotOpened(totals, arch);
  std::map<ToothID, bool> shown;
  for (const auto& total : totals) {
    SetIPRVectorText(total.first, total.second, false, false);
    SetOneItemPosition(total.first);
    // Marked even if the total was too small to show, so an overlap never takes the place of an
    // existing entry.
    shown[total.first] = true;
  }
  const auto current = m_WholeIPRMap[arch].find(step);
  if (current != m_WholeIPRMap[arch].end())
    for (const IPRValueInfo& entry : *current->second) {
      SetIPRVectorText(entry.toothId, entry.value, true, false);
      SetOneItemPosition(entry.toothId);
      shown[entry.toothId] = true;
    }
  if (GetIsFBOpened()) {
    if (m_CollisionSums[arch].empty()) ComputeCollisionSumValueWhenModuleIsOpened(arch);
    for (const auto& overlap : m_CollisionSums[arch]) {
      if (shown.count(overlap.first)) continue;
      SetIPRVectorText(overlap.first, overlap.second, false, true);
      SetOneItemPosition(overlap.first);
    }
  }
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kNoArch;
  // The labels were filled regardless of which jaw is on screen, so those of a jaw out of view are
  // hidden again at the end.
  if (visible != kBothArch && visible != arch)
    for (auto& entry : m_IprObjects)
      if (InJaw(entry.first, arch)) entry.second->SetVisible(false);
}

void SetIprFB::PlaySingleStepBtnWithSetIPR(ArchType arch, int step, bool flag) {
  if (arch == kBothArch) {
    PlaySingleStep(kUpperArch, step, flag);
    PlaySingleStep(kLowerArch, step, flag);
    return;
  }
  PlaySingleStep(arch, step, flag);
}

void SetIprFB::SetSingleArchIPRValueDispActorShorOrHidden(ArchType arch, bool show) {
  for (ToothID id = 1; id <= 32; ++id) {
    if (arch != kBothArch && !InJaw(id, arch)) continue;
    if (m_FAMidpoints.count(id)) SetOneSetOfIPRValueDispActorShorOrHidden(id, show);
  }
  Render();
}

void SetIprFB::SetOneSetOfIPRValueDispActorShorOrHidden(ToothID tooth, bool show) {
  IprObject* label = Label(tooth);
  if (!label) return;
  // A label with a value below 0.15 is hidden even when show is true, so showing a whole jaw does
  // not reveal empty labels.
  if (label->GetIprValue() < kShownValue) {
    label->SetVisible(false);
    return;
  }
  label->UpdatePosition();
  label->SetVisible(show);
}

// Takes the value from the caller and stores it in the label. The sign counts here: a negative
// value hides the label, while SetIPRVectorText would use its magnitude.
void SetIprFB::SetOneSetOfIPRValueDispActorShorOrHidden(ToothID tooth, double value, bool show) {
  IprObject* label = Label(tooth);
  if (!label) return;
  if (value < kShownValue) {
    label->SetVisible(false);
    return;
  }
  label->SetLabelVisible(true);
  label->SetIprValue(value);
  label->UpdatePosition();
  label->SetVisible(show);
}

void SetIprFB::DisOrHidSpecificListSetOfIPRValue(const std::map<ToothID, double>& values, bool show) {
  for (const auto& entry : values) SetOneSetOfIPRValueDispActorShorOrHidden(entry.first, entry.second, show);
  Render();
}

// Labels still holding 0 stay hidden whatever show says. Nothing is rendered here; the caller does
// that once both jaws are done.
void SetIprFB::SetArchIPRFollowerDisOrHid(ArchType arch, bool show) {
  for (auto& entry : m_IprObjects) {
    if (arch != kBothArch && !InJaw(entry.first, arch)) continue;
    entry.second->SetVisible(entry.second->GetIprValue() < 0.01 ? false : show);
  }
}

void SetIprFB::SetIPRValueActor(ToothID tooth, const CVector3d& anchor, const CVector3d& labelPoint) {
  if (IprObject* label = Label(tooth)) label->SetPosition(anchor, labelPoint);
}

// The pointers are borrowed and become invalid when the labels are deleted.
std::map<ToothID, IprObject*> SetIprFB::GetIprObjects() const {
  std::map<ToothID, IprObject*> out;
  for (const auto& entry : m_IprObjects) out[entry.first] = entry.second.get();
  return out;
}

void SetIprFB::UpdateAllObjects() { UpdateLabelsAndRender(false); }

void SetIprFB::SendIprInformation(ArchType arch, IprInfo& info) {
  info.archType = arch;
  std::cout << "archType: " << arch << std::endl;
  int added = 0;
  if (IsJaw(arch))
    for (const auto& step : m_WholeIPRMap[arch])
      for (const IPRValueInfo& entry : *step.second) {
        StepValueEntry item;
        item.secondStep = entry.step;
        item.firstToothFDI = ToothIDToFDI(entry.toothId);
        item.secondToothFDI = ToothIDToFDI(entry.neighbourToothId);
        item.valueText = ValueText(entry.value);
        item.value = entry.value;
        info.items.push_back(item);
        ++added;
        std::cout << "ipr.curStep: " << entry.step << "\nipr.smallerToothID: " << item.firstToothFDI
                  << "\nipr.value: " << item.valueText << std::endl;
      }
  // Counts the entries added by this call only; items already in info.items are kept and not
  // included.
  info.count = added;
  std::cout << "size: " << added << std::endl;
}

vtkActor* SetIprFB::GetPickActor(int x, int y, vtkRenderer* renderer, vtkCellPicker* picker) {
  if (!renderer || !picker) return nullptr;
  if (!picker->Pick(x, y, 0, renderer)) return nullptr;
  // A pick without a cell is treated as a miss.
  return picker->GetCellId() < 0 ? nullptr : picker->GetActor();
}

void SetIprFB::OnArchVisible(const ArchType& arch) {
  if (GetIsFBOpened() || m_IprVisibleButtonDown) {
    // Both jaws are hidden first, so the early return below, taken when no plan is open, leaves no
    // labels on screen.
    SetSingleArchIPRValueDispActorShorOrHidden(kUpperArch, false);
    SetSingleArchIPRValueDispActorShorOrHidden(kLowerArch, false);
    const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kNoArch;
    if (!PlanBlock() || !PlanOpen(visible)) return;
    if (arch == kBothArch) {
      // Refreshing comes before showing, because the show call decides by the value stored in each
      // label.
      RefreshJaw(kUpperArch);
      RefreshJaw(kLowerArch);
      SetSingleArchIPRValueDispActorShorOrHidden(kUpperArch, true);
      SetSingleArchIPRValueDispActorShorOrHidden(kLowerArch, true);
    } else if (arch == kUpperArch) {
      RefreshJaw(kUpperArch);
      SetSingleArchIPRValueDispActorShorOrHidden(kUpperArch, true);
      SetSingleArchIPRValueDispActorShorOrHidden(kLowerArch, false);
    } else {
      RefreshJaw(kLowerArch);
      SetSingleArchIPRValueDispActorShorOrHidden(kUpperArch, false);
      SetSingleArchIPRValueDispActorShorOrHidden(kLowerArch, true);
    }
  }
  UpdateLabelsAndRender(true);
}

// Needs m_TreatmentPlanFB to be set, which OnArchVisible checks beforehand. The overlaps are
// computed explicitly because PlaySingleStep does so only when it finds none.
void SetIprFB::RefreshJaw(ArchType arch) {
  const int step = m_TreatmentPlanFB->GetCurrentStep(arch);
  ComputeCollisionSumValueWhenModuleIsOpened(arch);
  PlaySingleStep(arch, step, false);
}

// ---------------------------------------------------------------- contacts and overlaps

void SetIprFB::ComputeMidpointOfFALineWithTwoAdjacentTeeth(ToothObject* tooth) {
  if (!tooth || tooth->GetIsPullOut() || !m_molvraData) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  ArchObject* jaw = mouth->GetArchObject(GetArchTypeOfTooth(tooth->GetToothID()));
  vtkLinearTransform* jawTransform = jaw ? jaw->GetArchTransform().Get() : nullptr;
  auto world = [&](ToothObject* t) {
    CVector3d p = t->GetToothFeatureObject() ? t->GetToothFeatureObject()->GetFAPoint() : CVector3d();
    if (t->GetCoordinateSystem()) p = Apply(t->GetCoordinateSystem()->GetTransform(), p);
    return Apply(jawTransform, p);
  };
  ToothObject* next = mouth->GetNextTooth(tooth->GetToothID(), true);
  if (!next) return;
  m_FAMidpoints[tooth->GetToothID()] = (world(tooth) + world(next)) / 2.0;
}

// Fills the midpoints of a whole jaw, which decide which pairs get a label. Here the FA points are
// placed by the transform of the tooth actor instead of the coordinate system and jaw transform.
void SetIprFB::ComputeMidpointOfFALineWithTwoAdjacentTeeth(ArchType arch) {
  if (!IsJaw(arch) || !m_molvraData) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  StagedPlan* plan = PlanBlock();
  auto world = [](ToothObject* t) {
    const CVector3d p = t->GetToothFeatureObject() ? t->GetToothFeatureObject()->GetFAPoint() : CVector3d();
    vtkActor* actor = t->GetToothActor();
    return Apply(actor ? vtkLinearTransform::SafeDownCast(actor->GetUserTransform()) : nullptr, p);
  };
  // Arch 0 covers ids 1 to 16 and arch 1 covers 17 to 32.
  for (ToothID id = 16 * arch + 1; id <= 16 * arch + 16; ++id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    // Without a plan block the last-node test is skipped and such teeth are kept.
    if (!tooth || tooth->GetIsPullOut() || (plan && plan->IsToothInLastNode(arch, id))) continue;
    ToothObject* next = mouth->GetNextTooth(id, true);
    if (!next) continue;
    m_FAMidpoints[id] = (world(tooth) + world(next)) / 2.0;
  }
}

// Gives the point midway between the two ends of the arch, from which SetOneItemPosition points
// the labels outward. The result lacks the jaw transform; the caller applies it.
CVector3d SetIprFB::ComputeRemoteTeethMiddlePoint(ArchType arch) {
  if (!IsJaw(arch) || !m_molvraData) return CVector3d();
  MouthObject* mouth = m_molvraData->GetMouthObject();
  const int b = 16 * arch;
  ToothObject* first = nullptr;
  ToothObject* last = nullptr;
  // The two searches start at opposite ends and overlap at b + 7 to b + 10, so a lone tooth there
  // is found by both and the mean is simply its own centre.
  for (int id = b + 1; id <= b + 10 && !first; ++id) first = mouth->GetToothObject(id);
  for (int id = b + 16; id >= b + 7 && !last; --id) last = mouth->GetToothObject(id);
  auto centre = [](ToothObject* t) {
    double bounds[6];
    t->GetToothPolyData()->GetBounds(bounds);
    const CVector3d c((bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2, (bounds[4] + bounds[5]) / 2);
    return t->GetCoordinateSystem() ? Apply(t->GetCoordinateSystem()->GetTransform(), c) : c;
  };
  // One end missing: the other end alone; both missing: the origin.
  if (first && last) return (centre(first) + centre(last)) / 2.0;
  if (first) return centre(first);
  if (last) return centre(last);
  return CVector3d();
}

void SetIprFB::SetOneItemPosition(ToothID key) {
  if (!m_molvraData) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  const ArchType jaw = key >= 17 ? kLowerArch : kUpperArch;
  ArchObject* arch = mouth->GetArchObject(jaw);
  const CVector3d r = Apply(arch ? arch->GetArchTransform().Get() : nullptr, ComputeRemoteTeethMiddlePoint(jaw));
  // The midpoint is computed again so that the label follows a tooth that has moved since the
  // labels were built.
  ComputeMidpointOfFALineWithTwoAdjacentTeeth(mouth->GetToothObject(key));
  const auto found = m_FAMidpoints.find(key);
  if (found == m_FAMidpoints.end()) return;
  const CVector3d m = found->second;
  CVector3d d = m - r;
  // If m and r coincide, d stays zero instead of being divided by zero. The angle then becomes 90
  // degrees about x, and the label still lands 12 away from m.
  if (d.Length() > 0) d = d / d.Length();
  const CVector3d z(0, 0, 1);
  // The label point lies 12 along d; d = -z has no rotation axis, so the
  // turn is taken about x there.
  CVector3d axis = z.CrossVector(d);
  // Clamping keeps a dot product rounded slightly past 1 from making acos return NaN. For d = (1,
  // 0, 0) the angle is 90 degrees about y, which turns (0, 0, 12) into (12, 0, 0).
  const double angle = std::acos(std::max(-1.0, std::min(1.0, z.DotVector(d)))) * 180.0 / 3.14159;
  if (axis.Length() < 1e-12) axis = CVector3d(1, 0, 0);
  vtkNew<vtkTransform> place;
  // With PostMultiply the point is turned first and then moved to m. In VTK's default order the
  // translation would apply first, and the rotation would swing m around the origin.
  place->PostMultiply();
  place->RotateWXYZ(angle, axis.Data());
  place->Translate(m.Data());
  const CVector3d labelPoint = Apply(place, CVector3d(0, 0, kLabelDistance));
  if (IprObject* label = Label(key)) label->SetPosition(m, labelPoint);
}

double SetIprFB::RoundOverlap(double r) {
  if (r >= 0) return r;
  const float depth = static_cast<float>(std::floor(std::fabs(r) * 10 + 0.5) / 10);
  return -static_cast<double>(depth);
}

// Measures the mesh distance of a pair as placed at the last stage. It returns 0 when the inputs
// or the plan do not allow a measurement, and NaN when a placement or a distance result is
// missing, so callers must test for NaN.
double SetIprFB::ComputeTwoTeethCollisionSumValue(ArchType arch, ToothObject* tooth, ToothObject* next) {
  StagedPlan* block = PlanBlock();
  if (!IsJaw(arch) || !block || !tooth || !next) return 0.0;
  const int steps = arch == kUpperArch ? block->GetStepNumFromUpArch() : block->GetStepNumFromDownArch();
  if (steps == 0 || !block->GetTreatmentPlanObject(arch) || block->IsToothInLastNode(arch, tooth->GetToothID()))
    return 0.0;
  const auto t1 = block->GetToothStepTransforms(arch, tooth->GetToothID());
  const auto t2 = block->GetToothStepTransforms(arch, next->GetToothID());
  // The step count itself is the key of the last stage in both transform maps.
  const auto a = t1.find(steps);
  const auto b = t2.find(steps);
  if (a == t1.end() || b == t2.end() || !a->second || !b->second) return std::nan("");
  const ToothCollision result =
      CPolydataMethods::distance_mesh_2_mesh(tooth->GetToothPolyData(), a->second, next->GetToothPolyData(), b->second);
  if (!result.m_Flag) return std::nan("");
  return RoundOverlap(result.m_Distance);
}

void SetIprFB::ComputeCollisionSumValueWhenModuleIsOpened(ArchType arch) {
  StagedPlan* block = PlanBlock();
  if (!IsJaw(arch) || !block || !m_molvraData) return;
  const int steps = arch == kUpperArch ? block->GetStepNumFromUpArch() : block->GetStepNumFromDownArch();
  // A jaw without steps returns before the clear, so earlier overlaps stay in place.
  if (steps == 0) return;
  m_CollisionSums[arch].clear();
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (const auto& entry : m_FAMidpoints) {
    const ToothID key = entry.first;
    if (!InJaw(key, arch)) continue;
    ToothObject* tooth = mouth->GetToothObject(key);
    if (!tooth || tooth->GetIsPullOut() || block->IsToothInLastNode(arch, key)) continue;
    ToothObject* next = mouth->GetNextTooth(key, true);
    if (!next) continue;
    const double v = ComputeTwoTeethCollisionSumValue(arch, tooth, next);
    // A pair without a placement at the last stage has no overlap to offer.
    if (!std::isnan(v) && v <= 0) m_CollisionSums[arch][key] = v;
  }
}

// Turns the overlaps of one jaw into values at step 0, passing them through the labels. An overlap
// of -0.3 becomes a label value of 0.3 and then an entry of 0.3. One below 0.15 is ignored.
void SetIprFB::AutoSetIpr(ArchType arch) {
  if (!IsJaw(arch)) return;
  m_PendingAutoSet = true;
  m_PendingAutoSetArch = arch;
  InitialIprObject();
  // SetIPRVectorText leaves a label alone when the overlap is small, so without this reset an old
  // value would be picked up below and written to step 0.
  for (auto& entry : m_IprObjects)
    if (InJaw(entry.first, arch)) entry.second->SetIprValue(0);
  ComputeCollisionSumValueWhenModuleIsOpened(arch);
  for (const auto& overlap : m_CollisionSums[arch]) {
    SetIPRVectorText(overlap.first, overlap.second, false, true);
    SetOneItemPosition(overlap.first);
  }
  std::vector<std::pair<ToothID, double>> values;
  for (auto& entry : m_IprObjects)
    if (InJaw(entry.first, arch)) values.emplace_back(entry.first, entry.second->GetIprValue());
  for (const auto& value : values)
    if (value.second <= -kShownValue || value.second >= kShownValue)
      ChangeTheReductionValue(value.first, value.second, false);
}

// Handles both jaws, but neither builds nor resets labels. They must exist already, and a value a
// label holds from before is written to step 0 as well.
void SetIprFB::AutoSetIpr() {
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    if (m_CollisionSums[arch].empty()) ComputeCollisionSumValueWhenModuleIsOpened(arch);
    for (const auto& overlap : m_CollisionSums[arch]) {
      SetIPRVectorText(overlap.first, overlap.second, false, true);
      SetOneItemPosition(overlap.first);
    }
  }
  std::vector<std::pair<ToothID, double>> values;
  for (auto& entry : m_IprObjects) values.emplace_back(entry.first, entry.second->GetIprValue());
  for (const auto& value : values)
    if (value.second <= -kShownValue || value.second >= kShownValue)
      ChangeTheReductionValue(value.first, value.second, false);
}

// Returns the latest step with an entry for this pair once its values together reach the overlap
// depth, otherwise -1. With an overlap of -0.3, entries of 0.2 at steps 0 and 2 total 0.4, so the
// result is 2; the first entry alone gives -1.
int SetIprFB::IsExpandBigIprValue(ToothID key) {
  const ArchType jaw = GetArchTypeOfTooth(key);
  if (!IsJaw(jaw)) return -1;
  double total = 0.0;
  int latest = -1;
  for (const auto& step : m_WholeIPRMap[jaw])
    for (const IPRValueInfo& entry : *step.second)
      if (entry.toothId == key) {
        total += entry.value;
        latest = std::max(latest, step.first);
      }
  const auto overlap = m_CollisionSums[jaw].find(key);
  // Overlaps are stored as negative numbers, hence the sign change. A pair without one has limit
  // 0, so a single entry already counts as full.
  const double limit = overlap == m_CollisionSums[jaw].end() ? 0.0 : -overlap->second;
  return total >= limit ? latest : -1;
}

// ---------------------------------------------------------------- editing

bool SetIprFB::MouseRelease(MouseEvent button) {
  if (!GetIsFBOpened() || button != MOUSE_LEFT || !m_molvraData || !m_renderWindowManager) return false;
  const ArchType jaw = m_molvraData->GetVisibleArch();
  if (!IsJaw(jaw)) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  const int x = interactor->GetEventPosition()[0];
  const int y = interactor->GetEventPosition()[1];
  const CVector3d point(x, y, 1);
  for (auto& entry : m_IprObjects) {
    bool up = false;
    if (!entry.second->PickPoint(point, up)) continue;
    const double v = entry.second->GetIprValue();
    if (up && !(v + kStepValue > kMaxValue)) {
      ChangeTheReductionValue(entry.first, v + kStepValue, true);
      return true;
    }
    if (!up && !(v - kMinValueForDown <= 0)) {
      ChangeTheReductionValue(entry.first, v - kStepValue, true);
      return true;
    }
    break;  // a refused arrow: the buttons may still be hit
  }
  if (!PlanOpen(jaw)) return false;
  const int step = m_TreatmentPlanFB->GetCurrentStep(jaw);
  for (auto& entry : m_IprObjects) {
    if (!entry.second->IsPickedGreenLabel(x, y)) continue;
    // A green button turns the displayed value into an entry of the current step. When the pair is
    // already full, a message names the step to delete instead.
    const int full = IsExpandBigIprValue(entry.first);
    if (full >= 0)
      SendMessageBoxInfo(full);
    else
      ChangeTheReductionValue(entry.first, entry.second->GetIprValue(), true);
    return true;
  }
  // A red button belongs to an entry of the current step, so the pass is skipped when that step
  // has no list.
  if (m_WholeIPRMap[jaw].count(step) && !m_IprObjects.empty())
    for (auto& entry : m_IprObjects) {
      if (!entry.second->IsPickedRedLabel(x, y)) continue;
      DeleteIpr(entry.first);
      // Deleting leaves the label at 0 and hidden; replaying the step brings back an earlier total
      // or the overlap for the pair.
      PlaySingleStep(jaw, step, false);
      Render();
      return true;
    }
  return false;
}

// Writes one value into the step list, saves the plan and shows it as a current value. A click
// uses the current step and must hit the visible jaw. Other calls use step 0 and the tooth's own
// jaw, though the visible jaw's plan must still be open. The range is not checked here;
// MouseRelease limits clicks on the triangles.
void SetIprFB::ChangeTheReductionValue(ToothID key, double value, bool fromMouse) {
  if (!m_molvraData) return;
  const ArchType visible = m_molvraData->GetVisibleArch();
  if (fromMouse && (!IsJaw(visible) || visible != GetArchTypeOfTooth(key))) return;
  if (!PlanOpen(visible)) return;
  const ArchType jaw = fromMouse ? visible : GetArchTypeOfTooth(key);
  if (!IsJaw(jaw)) return;
  const int step = fromMouse ? m_TreatmentPlanFB->GetCurrentStep(visible) : 0;
  ToothObject* next = m_molvraData->GetMouthObject()->GetNextTooth(key, true);
  // The pair is gone once its tooth has no next tooth; a value for it would
  // name no neighbour.
  if (!next) {
    LOG_WARNING("IPR value refused: tooth ", key, " has no next tooth");
    return;
  }
  IPRStepMap& steps = m_WholeIPRMap[jaw];
  auto found = steps.find(step);
  if (found == steps.end()) {
    // The map owns this list from now on; DeleteIpr or Clearm_IPRMapWithStep deletes it.
    steps[step] = new std::list<IPRValueInfo>{{step, key, next->GetToothID(), value}};
  } else {
    // An existing entry is changed in place, so repeated clicks do not add a second one for the
    // same pair, which the totals would count twice.
    bool set = false;
    for (IPRValueInfo& entry : *found->second)
      if (entry.step == step && entry.toothId == key) {
        entry.value = value;
        set = true;
      }
    if (!set) found->second->push_back({step, key, next->GetToothID(), value});
  }
  SavePlan(jaw);
  SetIPRVectorText(key, value, true, false);
  Render();
}

// Removes the pair's entry from the current step of the visible jaw. The label is reset even when
// the step's list held no such entry.
void SetIprFB::DeleteIpr(ToothID key) {
  if (!m_molvraData) return;
  const ArchType jaw = m_molvraData->GetVisibleArch();
  if (!IsJaw(jaw) || !PlanOpen(jaw)) return;
  const int step = m_TreatmentPlanFB->GetCurrentStep(jaw);
  auto found = m_WholeIPRMap[jaw].find(step);
  if (found == m_WholeIPRMap[jaw].end()) return;
  std::list<IPRValueInfo>& list = *found->second;
  // Walks from the back and stops after one match, so only the last entry for the tooth goes.
  // Leaving the loop at once also matters because erase invalidates the iterator.
  for (auto it = list.end(); it != list.begin();) {
    --it;
    if (it->toothId != key) continue;
    list.erase(it);
    SavePlan(jaw);
    break;
  }
  // An empty list is removed with its step, since MouseRelease and IsAutoSetIpr take a step in the
  // map to mean that it holds values.
  if (list.empty()) {
    delete found->second;
    m_WholeIPRMap[jaw].erase(found);
  }
  if (IprObject* label = Label(key)) {
    label->SetIprValue(0);
    label->SetVisible(false);
  }
}

void SetIprFB::SendMessageBoxInfo(int step) {
  MessageBoxInfo message{"critical", ""};
  // Without data the language is -1, which matches neither branch, so the message goes out with
  // empty text.
  const LanguageType language = m_molvraData ? m_molvraData->GetLanguageType() : LanguageType(-1);
  if (language == 1)
    message.text = "current IPR value is bigger than max, please delete the " + std::to_string(step) +
                   " step value, then set it again";
  else if (language == 0)
    message.text = "此处去釉已超最大值，请回到第" + std::to_string(step) + "步删除后, 再重新设置";
  // The message lives on the stack, so its address is valid only during this call.
  NotifyObserver(SC_MESSAGE_BOX, &message);
}

// ---------------------------------------------------------------- camera follow and idle events

bool SetIprFB::MouseDoublePress(MouseEvent /*button*/) { return false; }

bool SetIprFB::MouseMove() { return false; }

bool SetIprFB::MousePressMove(MouseEvent button) {
  // Dragging with these buttons can change the view, so the overlay parts are placed again on
  // every move while labels may be on screen.
  if ((GetIsFBOpened() || m_IprVisibleButtonDown) && (button == MOUSE_LEFT || button == MOUSE_MIDDLE))
    UpdateLabelsAndRender(true);
  return false;
}

bool SetIprFB::MouseMiddleButtonUp() {
  if (GetIsFBOpened() || m_IprVisibleButtonDown) {
    std::cout << "SetIprFB::MouseMiddleButtonUp" << std::endl;
    UpdateLabelsAndRender(true);
  }
  return false;
}

bool SetIprFB::MouseWheelRolling(bool /*forward*/) {
  if (GetIsFBOpened() || m_IprVisibleButtonDown) UpdateLabelsAndRender(true);
  return false;
}

void SetIprFB::OnViewChange() { UpdateLabelsAndRender(true); }

// Places the labels for the new window size but leaves the rendering to others.
void SetIprFB::OnResizeEvent(int /*width*/, int /*height*/) { UpdateLabelsAndRender(false); }

// Moving teeth does not shift the labels here; they catch up the next time SetOneItemPosition
// runs, for example through PlaySingleStep.
void SetIprFB::OnTeethMove(const std::vector<ToothID>& /*teeth*/) {}

void SetIprFB::OnPullOutTooth(const ToothID& /*id*/) {}

void SetIprFB::OnUnPullOutTooth(const ToothID& /*id*/) {}

void SetIprFB::OnToothSelected(int /*id*/) {}
