// Taking attachments out of the registry and the scene, and the copy that a
// later paste places.
#include <algorithm>
#include <vector>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "attachment/AttachmentAxisObject.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "core/ConsoleLog.h"
#include "core/ToothObject.h"
#include "attachment/StagedPlan.h"

namespace {

// An attachment without a tooth gives kNoArch, so callers need no check of their own.
ArchType JawOf(AttachmentObject* a) {
  return a->GetToothObject() ? GetArchTypeOfTooth(a->GetToothObject()->GetToothID()) : kNoArch;
}

}  // namespace

// Unhooks the actor from picker and renderer while the attachment can still supply it, then erases
// and frees the object. An attachment found in no registry list is unhooked but not freed.
// Selection and hover are cleared whichever attachment was passed.
void AttachmentFB::DeleteAttachment(AttachmentObject* attachment) {
  if (!attachment) return;
  m_attachmentPicker->DeletePickList(attachment->GetActor());
  if (vtkRenderer* renderer = MainRenderer()) renderer->RemoveActor(attachment->GetActor());
  for (auto entry = m_registry.begin(); entry != m_registry.end(); ++entry) {
    auto& list = entry->second;
    auto found = std::find(list.begin(), list.end(), attachment);
    if (found == list.end()) continue;
    list.erase(found);
    delete attachment;
    // Erasing the emptied tooth invalidates entry, so the loop has to end right after.
    if (list.empty()) m_registry.erase(entry);
    break;
  }
  HideAxis();
  m_SelectedAttachmentModel = nullptr;
  m_hoveredAttachment = nullptr;
  RenderIfShown();
}

void AttachmentFB::DeleteAttachment(ArchType arch) {
  LOG_NOTICE("MSG#", "AttachmentFB::DeleteAttachment", "#", "start");
  // Teeth are collected first because DeleteAttachment can erase registry entries, which would
  // break a running loop over the map. Tooth 16 counts as upper, 17 as lower; another arch value
  // collects nothing.
  std::vector<int> teeth;
  for (const auto& entry : m_registry)
    if ((arch == kUpperArch && entry.first <= 16) || (arch == kLowerArch && entry.first > 16))
      teeth.push_back(entry.first);
  for (int tooth : teeth) {
    for (;;) {
      // Looked up afresh on each pass, since deleting a tooth's last attachment removes its entry.
      auto entry = m_registry.find(tooth);
      if (entry == m_registry.end() || entry->second.empty()) break;
      AttachmentObject* first = entry->second.front();
      if (first->GetName().empty()) break;
      DeleteAttachment(first);
    }
  }
}

void AttachmentFB::DeleteAttachment() {
  AttachmentObject* a = Getm_SelectedAttachmentModel();
  if (!a) return;
  // Both plan calls need the live attachment, so they come before the delete.
  if (StagedPlan* plan = Plan()) {
    plan->SetIsSaveTreatmentFile(JawOf(a), true);
    plan->SendDeleteAtta(a);
  }
  DeleteAttachment(a);
}

void AttachmentFB::DeleteAllAttachment() {
  StagedPlan* plan = Plan();
  vtkRenderer* renderer = MainRenderer();
  // Frees the objects directly, because DeleteAttachment would erase entries under this loop. The
  // lists hold dangling pointers until the clear() below.
  for (auto& entry : m_registry) {
    for (AttachmentObject* a : entry.second) {
      if (plan) {
        plan->SetIsSaveTreatmentFile(JawOf(a), true);
        plan->SendDeleteAtta(a);
      }
      m_attachmentPicker->DeletePickList(a->GetActor());
      if (renderer) renderer->RemoveActor(a->GetActor());
      delete a;
    }
  }
  m_registry.clear();
  HideAxis();
  m_SelectedAttachmentModel = nullptr;
  m_hoveredAttachment = nullptr;
  RenderIfShown();
}

void AttachmentFB::CopyNewAttachment() {
  AttachmentObject* selected = m_SelectedAttachmentModel;
  if (!selected) return;
  m_copiedAttachment = std::make_shared<AttachmentObject>();
  m_addByName = false;
  m_copiedAttachment->SetName(selected->GetName());
  m_copiedAttachment->SetToothObject(selected->GetToothObject());
  // Matrices are copied by value, so later moves of the selected attachment leave the copy alone.
  // The constructor leaves the placement in pre-multiply mode, hence the PostMultiply call.
  vtkTransform* placement = m_copiedAttachment->GetPlacementTransform();
  placement->PostMultiply();
  placement->SetMatrix(selected->GetPlacementTransform()->GetMatrix());
  placement->Update();
  vtkTransform* edit = m_copiedAttachment->GetEditTransform();
  edit->PostMultiply();
  edit->SetMatrix(selected->GetEditTransform()->GetMatrix());
  edit->Update();
  m_copyAdherePoint = selected->GetAdherePoint();
}

void AttachmentFB::OnPullOutTooth(ToothObject* tooth) {
  if (!tooth) return;
  StagedPlan* plan = Plan();
  for (AttachmentObject* a : GetAttachmentModelFromToothID(tooth->GetToothID())) {
    if (plan) plan->SendDeleteAtta(a);
    DeleteAttachment(a);
  }
}
