/*
 * Decides when the occlusal contacts are measured, coloured and labelled; the measuring and
 * colouring themselves are done by the mouth's OcclusalInterferenceObject. Events such as opening,
 * tooth moves and jaw switches first bring the stored depths up to date, then set the colours,
 * then the label. That order matters, because colours and label read the stored depths and measure
 * nothing. A full update that is put off leaves m_needsUpdate set, and the next switch to a single
 * jaw catches up on it. The label is one follower, made on first use, hidden and shown again as
 * needed, and taken out of the mask renderer on exit.
 */
#include "arch/OcclusalInterferenceFB.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <vtkActor.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkVectorText.h>

#include "anatomy/SproutHatObject.h"
#include "arch/OcclusalInterferenceObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"

namespace {

// Milliseconds from a steady clock, so only the difference of two calls means anything and a
// change of the system time cannot distort it.
std::int64_t TickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

OcclusalInterferenceFB::OcclusalInterferenceFB() { m_type = FB_OCCLUSAL_INTERFERENCE; }

OcclusalInterferenceFB::~OcclusalInterferenceFB() = default;

OcclusalInterferenceObject* OcclusalInterferenceFB::Contacts() const {
  return m_molvraData ? m_molvraData->GetMouthObject()->GetOcclusalInterferenceObject() : nullptr;
}

// A missing manager or an unknown block counts as closed.
bool OcclusalInterferenceFB::IsBlockOpen(FunctionBlockType type) const {
  AbstractFunctionBlock* block = m_functionBlockManager ? m_functionBlockManager->GetFunctionBlock(type) : nullptr;
  return block && block->GetIsFBOpened();
}

void OcclusalInterferenceFB::OnFBInit() { m_label = nullptr; }

void OcclusalInterferenceFB::OnFBExit() {
  m_object = nullptr;  // the case's mouth goes with the case
  if (!m_label) return;
  m_label->VisibilityOff();
  // The renderer holds its own reference to the label, so dropping m_label alone would leave the
  // actor in the scene.
  if (m_renderWindowManager) m_renderWindowManager->GetMaskRenderer()->RemoveActor(m_label);
  m_label = nullptr;
}

// GetToothMinDepth starts from 0, so a tooth without contact gives 0 here, and
// ShowSingleOcclusalValue then hides the label.
void OcclusalInterferenceFB::RefreshSelectedLabel() {
  ToothObject* selected = m_molvraData ? m_molvraData->GetMouthObject()->GetSelectedTooth() : nullptr;
  if (!selected || !m_object) return;
  const double depth = m_object->GetToothMinDepth(selected->GetToothID());
  if (depth <= 0.1)
    ShowSingleOcclusalValue(selected->GetToothID(), depth);
  else
    HideSingleOcclusalValue();
}

void OcclusalInterferenceFB::OnFBOpen() {
  m_object = Contacts();
  if (!m_object) return;
  // Forced, because an unforced Update returns at once when pairs exist already, and teeth may
  // have moved while the block was closed.
  m_object->Update(true);
  const ArchType visible = m_molvraData->GetVisibleArch();
  if (visible == kUpperArch || visible == kLowerArch) OnArchVisible(visible);
  // With both jaws shown both are coloured.
  for (ArchType arch : {kUpperArch, kLowerArch}) SetArchVisible(arch, true);
  RefreshSelectedLabel();
  Render();
}

void OcclusalInterferenceFB::OnFBClose() {
  SetArchVisible(kUpperArch, false);
  SetArchVisible(kLowerArch, false);
  HideSingleOcclusalValue();
  Render();
}

void OcclusalInterferenceFB::OnArchVisible(const ArchType& arch) {
  if (!GetIsFBOpened()) return;
  if (arch == kBothArch) {
    SetArchVisible(kUpperArch, false);
    SetArchVisible(kLowerArch, false);
    return;
  }
  // Must come before the colouring, which would otherwise paint the depths from before the put-off
  // update.
  if (m_needsUpdate) UpdateOcclusionCollision();
  SetArchVisible(arch, true);
  if (arch == kUpperArch) SetArchVisible(kLowerArch, false);
  if (arch == kLowerArch) SetArchVisible(kUpperArch, false);
  RefreshSelectedLabel();
  Render();
}

void OcclusalInterferenceFB::OnTeethMove(const std::vector<ToothID>& teeth) {
  const std::int64_t start = TickCount();
  if (!IsBlockOpen(FB_TEETH_PROFILE) && !IsBlockOpen(FB_DENTAL_ARCH) && !GetIsFBOpened()) return;
  m_object = Contacts();
  if (!m_object) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  // Each UpdateTooth searches the opposing teeth again and measures up to three pairs, so 8 moved
  // teeth cost up to 24 pair runs. From 9 teeth on one full update is used instead, which measures
  // each pair once.
  if (teeth.size() > 8) {
    UpdateOcclusionCollision();
  } else {
    for (ToothID id : teeth)
      if (mouth->GetToothObject(id)) m_object->UpdateTooth(id, false);
  }
  const ArchType visible = m_molvraData->GetVisibleArch();
  // The depths are current by now even if the block is closed, but colours are shown only while it
  // is open with a single jaw visible.
  if (!GetIsFBOpened() || (visible != kUpperArch && visible != kLowerArch)) {
    SetArchVisible(kUpperArch, false);
    SetArchVisible(kLowerArch, false);
  } else {
    SetArchVisible(visible, true);
    SetArchVisible(visible == kUpperArch ? kLowerArch : kUpperArch, false);
  }
  LOG_NOTICE(" OcclusalInterferenceFB OnTeethMove! time:", TickCount() - start);
  if (!GetIsFBOpened()) {
    HideSingleOcclusalValue();
    return;
  }
  ToothObject* selected = mouth->GetSelectedTooth();
  if (selected && std::find(teeth.begin(), teeth.end(), selected->GetToothID()) != teeth.end()) RefreshSelectedLabel();
}

void OcclusalInterferenceFB::OnToothSelect(const ToothID& id) {
  if (GetIsFBOpened() && id != kNoTooth && m_molvraData && m_molvraData->GetMouthObject()->GetSelectedTooth()) {
    if (m_object) m_object->ShowToothDepthColour(id, true);
    // The colour goes to the id passed in, while the label follows the tooth the mouth reports as
    // selected.
    RefreshSelectedLabel();
  }
  Render();
}

void OcclusalInterferenceFB::OnCancelToothSelect() {
  if (!GetIsFBOpened()) return;
  HideSingleOcclusalValue();
  Render();
}

// Only the colours are switched off. The stored depths stay, so OnUnPullOutTooth can show colours
// again without measuring.
void OcclusalInterferenceFB::OnPullOutTooth(const ToothID& id) {
  if (!GetIsFBOpened()) return;
  if (m_object) m_object->ShowToothDepthColour(id, false);
  Render();
}

void OcclusalInterferenceFB::OnUnPullOutTooth(const ToothID& id) {
  if (!GetIsFBOpened()) return;
  if (m_object) m_object->ShowToothDepthColour(id, true);
  Render();
}

void OcclusalInterferenceFB::UpdateOcclusionCollision() {
  LOG_NOTICE("UpdateOcclusionCollision begin: ");
  // Put off only when all of this holds: both jaws visible, the treatment plan open, and the video
  // export, teeth profile and dental arch blocks closed. This block's own state plays no part.
  if (m_molvraData && m_molvraData->GetVisibleArch() == kBothArch && !IsBlockOpen(FB_VIDEO_EXPORT_PARAMETER_SETTING) &&
      !IsBlockOpen(FB_TEETH_PROFILE) && !IsBlockOpen(FB_DENTAL_ARCH) && IsBlockOpen(FB_TREATMENT_PLAN)) {
    m_needsUpdate = true;
    return;
  }
  m_needsUpdate = true;
  const std::int64_t start = TickCount();
  if (!m_object) m_object = Contacts();
  if (m_object) m_object->Update(true);
  LOG_NOTICE("UpdateOcclusionCollision end: ", TickCount() - start);
  m_needsUpdate = false;
}

void OcclusalInterferenceFB::SetArchVisible(ArchType arch, bool show) {
  OcclusalInterferenceObject* contacts = Contacts();
  if (!contacts) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  SproutHatObject* caps = m_molvraData->GetSproutHatObject();
  for (ToothID id : GetToothIDsOfArch(arch)) {
    ToothObject* body = nullptr;
    if (caps) {
      // A visible cap stands in for the tooth, matching ShowToothDepthColour, which also colours
      // the visible cap. Its pull-out state is then the one that counts.
      const int key = caps->FindSproutHat(id);
      ToothObject* cap = key == -1 ? nullptr : caps->GetSproutHatTooth(key);
      if (cap && cap->GetToothActor()->GetVisibility()) body = cap;
    }
    if (!body) body = mouth->GetToothObject(id);
    // An extracted body gets an explicit false rather than being skipped, so colours it showed
    // before go away.
    if (body) contacts->ShowToothDepthColour(id, body->GetIsPullOut() ? false : show);
  }
}

// Passes the flag straight on; unlike SetArchVisible it does not look at the pull-out state.
void OcclusalInterferenceFB::SetVisible(ToothID id, bool show) {
  if (OcclusalInterferenceObject* contacts = Contacts()) contacts->ShowToothDepthColour(id, show);
}

void OcclusalInterferenceFB::ShowSingleOcclusalValue(ToothID id, double depth) {
  if (!m_label) m_label = vtkSmartPointer<vtkFollower>::New();
  // The same limit as in DepthColourValue, where depths above -0.1 get the value of a point
  // without contact.
  if (depth > -0.1) {
    m_label->VisibilityOff();
    return;
  }
  // The magnitude cut, not rounded, to one decimal.
  char text[32];
  // Contact depths are negative, so adding 0.05 before rounding takes half a step off the
  // magnitude: -0.38 becomes -0.33 and prints 0.3, where plain rounding would print 0.4.
  std::snprintf(text, sizeof text, "%.1lf", std::fabs(depth + 0.05));
  auto source = vtkSmartPointer<vtkVectorText>::New();
  source->SetText(text);
  source->Update();
  if (std::string(text) == "0.0") {
    m_label->VisibilityOff();
    return;
  }
  ToothObject* tooth = m_molvraData ? m_molvraData->GetMouthObject()->GetToothObject(id) : nullptr;
  if (!tooth || !m_renderWindowManager) return;
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(source->GetOutputPort());
  CoordinateSystem* frame = tooth->GetCoordinateSystem();
  // Starts at the tooth's rotation centre in world coordinates and moves 6 units along its third
  // axis.
  const CVector3d position = frame->GetWorldPoint(ROTATE_CENTER_ORIGIN) + frame->GetWorldAxis3() * 6.0;
  m_label->SetPosition(position[0], position[1], position[2]);
  m_label->SetMapper(mapper);
  // An identity transform, since the position is already in world coordinates and any further
  // transform would shift the label.
  m_label->SetUserTransform(vtkSmartPointer<vtkTransform>::New());
  m_label->GetProperty()->SetColor(0, 0, 0);
  // The follower turns its text towards this camera; it is set on every call, so the label follows
  // the renderer's current active camera.
  m_label->SetCamera(m_renderWindowManager->GetRenderer()->GetActiveCamera());
  m_label->SetScale(1);
  vtkRenderer* mask = m_renderWindowManager->GetMaskRenderer();
  // Hiding leaves the label in the renderer, so it is usually there already.
  if (!mask->HasViewProp(m_label)) mask->AddActor(m_label);
  m_label->VisibilityOn();
  m_label->Modified();
  mask->Render();
}

void OcclusalInterferenceFB::HideSingleOcclusalValue() {
  if (m_label) m_label->VisibilityOff();
}

// Passing true keeps the opposing teeth found earlier and measures only the depths, whereas
// OnTeethMove passes false to search for them again. Colours and label are left as they are.
void OcclusalInterferenceFB::CalToothOcclusal(ToothID id, bool) {
  if (OcclusalInterferenceObject* contacts = Contacts()) contacts->UpdateTooth(id, true);
}

void OcclusalInterferenceFB::CalcPointsDeepthInfo(
    int key, std::map<int, std::map<ToothID, std::map<std::int64_t, double>>>& info) {
  info[key].clear();
}
