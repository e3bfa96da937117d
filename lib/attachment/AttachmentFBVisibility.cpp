// Attachments follow the shown jaws, the single-tooth view and the show
// switch; the two palettes.
#include <vtkActor.h>
#include <vtkProperty.h>

#include "attachment/AttachmentAxisObject.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"

namespace {

// A number outside 1-32, such as the 0 used for no tooth, belongs to neither jaw.
bool IsUpper(int tooth) { return tooth >= 1 && tooth <= 16; }
bool IsLower(int tooth) { return tooth >= 17 && tooth <= 32; }

void SetColor255(AttachmentObject* a, int r, int g, int b) {
  // VTK takes channels from 0 to 1, so 155 becomes about 0.61.
  if (a && a->GetActor()) a->GetActor()->GetProperty()->SetColor(r / 255.0, g / 255.0, b / 255.0);
}

}  // namespace

// Stores the switch before the early return, so it is remembered even with an empty registry, and
// before the single-jaw methods, which combine it with their argument.
void AttachmentFB::SetAttachmentVisible(bool visible) {
  m_attachmentsShown = visible;
  if (m_registry.empty()) return;
  const ArchType shown = m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch;
  if (shown == kUpperArch) {
    ShowOrHideUpAttachments(visible);
  } else if (shown == kLowerArch) {
    ShowOrHideDownAttachments(visible);
  } else if (shown == kBothArch) {
    ShowOrHideAttachmentsWithArchType(kUpperArch, visible);
    ShowOrHideAttachmentsWithArchType(kLowerArch, visible);
  } else {
    RenderIfShown();
    return;
  }
  if (!visible)
    HideAxis();
  else if (m_SelectedAttachmentModel && m_axis)
    m_axis->UpdateAxisVisibility();
  RenderIfShown();
}

// Sets the actors from the switch and the argument together: with the switch off, true still
// hides. The attachments' own visible flags stay untouched.
void AttachmentFB::ShowOrHideUpAttachments(bool visible) {
  for (auto& entry : m_registry)
    if (IsUpper(entry.first))
      for (AttachmentObject* a : entry.second) a->SetActorVisibility(m_attachmentsShown && visible);
  RenderIfShown();
}

void AttachmentFB::ShowOrHideDownAttachments(bool visible) {
  for (auto& entry : m_registry)
    if (IsLower(entry.first))
      for (AttachmentObject* a : entry.second) a->SetActorVisibility(m_attachmentsShown && visible);
  RenderIfShown();
}

// Works in two passes. The first stores the argument as the flag of the chosen jaw's attachments;
// the second sets every actor from its own flag, the other jaw's too. So (kUpperArch, true) shows
// the upper attachments and returns the lower ones to the state last stored in their flags.
void AttachmentFB::ShowOrHideAttachmentsWithArchType(ArchType arch, bool visible) {
  for (auto& entry : m_registry) {
    const bool take = arch == kBothArch || (arch == kUpperArch && IsUpper(entry.first)) ||
                      (arch == kLowerArch && IsLower(entry.first));
    if (take)
      for (AttachmentObject* a : entry.second) a->SetVisibleFlag(visible);
  }
  for (auto& entry : m_registry)
    for (AttachmentObject* a : entry.second) a->SetActorVisibility(a->GetVisibleFlag());
  RenderIfShown();
}

void AttachmentFB::OnArchVisible(const ArchType& arch) {
  if (!m_attachmentsShown) return;
  AttachmentObject* selected = m_SelectedAttachmentModel;
  // Neither jaw test below matches 0, so a selection without a tooth is not dropped.
  const int selectedTooth = selected && selected->GetToothObject() ? selected->GetToothObject()->GetToothID() : 0;
  if (arch == kUpperArch || arch == kLowerArch) {
    const bool upper = arch == kUpperArch;
    if (upper) {
      ShowOrHideDownAttachments(false);
      ShowOrHideUpAttachments(m_upArchState);
    } else {
      ShowOrHideUpAttachments(false);
      ShowOrHideDownAttachments(m_downArchState);
    }
    if (selected) {
      // A selection in the jaw now hidden is dropped with its axis, so no handle stays on an
      // invisible attachment.
      if (upper ? IsLower(selectedTooth) : IsUpper(selectedTooth)) {
        m_SelectedAttachmentModel = nullptr;
        HideAxis();
      } else if (m_axis) {
        m_axis->UpdateAxisVisibility();
      }
    }
  } else if (arch == kBothArch) {
    // With both states off no call is made and the actors stay as they were.
    if (m_upArchState && m_downArchState)
      ShowOrHideAttachmentsWithArchType(kBothArch, true);
    else if (m_upArchState)
      ShowOrHideAttachmentsWithArchType(kUpperArch, true);
    else if (m_downArchState)
      ShowOrHideAttachmentsWithArchType(kLowerArch, true);
    if (selected && m_axis) m_axis->UpdateAxisVisibility();
  }
  RenderIfShown();
}

// Follows the tooth actors, so their visibility has to be set before this call; the argument is
// unused. Attachments of a tooth that is missing or has no actor are hidden.
void AttachmentFB::OnSetSingleToothVisible(bool) {
  if (!m_attachmentsShown) return;
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  for (auto& entry : m_registry) {
    ToothObject* tooth = mouth->GetToothObject(entry.first);
    const bool shown = tooth && tooth->GetToothActor() && tooth->GetToothActor()->GetVisibility();
    for (AttachmentObject* a : entry.second) a->SetActorVisibility(shown);
  }
  RenderIfShown();
}

// A tooth leaves just its own attachments visible, matched by object and not by number. Null ends
// that view: attachments of the visible jaw are shown, those of the other jaw are left unchanged.
void AttachmentFB::OnSingleToothVisible(ToothObject* tooth) {
  if (m_registry.empty()) return;
  if (tooth) {
    for (auto& entry : m_registry)
      for (AttachmentObject* a : entry.second) a->SetActorVisibility(a->GetToothObject() == tooth);
  } else {
    const ArchType shown = m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch;
    for (auto& entry : m_registry) {
      const bool inJaw =
          shown == kUpperArch ? IsUpper(entry.first) : (shown == kLowerArch ? IsLower(entry.first) : true);
      if (inJaw)
        for (AttachmentObject* a : entry.second) a->SetActorVisibility(true);
    }
  }
  RenderIfShown();
}

void AttachmentFB::GetUpDownArchState(bool* up, bool* down) const {
  if (up) *up = m_upArchState;
  if (down) *down = m_downArchState;
}

// Any value other than 1 and 2 falls to the last colour.
void AttachmentFB::ShaderAttachment(AttachmentObject* attachment, int color) {
  if (color == 1)
    SetColor255(attachment, 52, 119, 249);
  else if (color == 2)
    SetColor255(attachment, 155, 155, 155);
  else
    SetColor255(attachment, 215, 106, 103);
  RenderIfShown();
}

// Same colour classes as ShaderAttachment with every channel raised, for example 52, 119, 249 to
// 135, 188, 255, so the class can still be told while selected.
void AttachmentFB::SelectShaderAttachment(AttachmentObject* attachment, int color) {
  if (color == 1)
    SetColor255(attachment, 135, 188, 255);
  else if (color == 2)
    SetColor255(attachment, 218, 218, 218);
  else
    SetColor255(attachment, 251, 128, 125);
  RenderIfShown();
}
