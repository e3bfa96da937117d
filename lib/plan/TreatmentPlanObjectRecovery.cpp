// Showing a stage on the case model, and the attachment records that say at
// which stages each attachment is on the teeth.
#include <algorithm>
#include <sstream>

#include <vtkMapper.h>

#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/SetIprFB.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "movement/MoveArchFB.h"
#include "plan/AttachmentKindSets.h"
#include "plan/TreatmentPlanObject.h"

namespace {

// Prefers the mesh the actor draws and falls back to the attachment's own. The result is never
// null but is empty when neither exists, and as a deep copy it outlives the attachment.
vtkSmartPointer<vtkPolyData> MeshCopyOf(AttachmentObject* attachment) {
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  vtkSmartPointer<vtkActor> actor = attachment->GetActor();
  vtkDataSet* input = actor && actor->GetMapper() ? actor->GetMapper()->GetInput() : nullptr;
  if (auto* mesh = vtkPolyData::SafeDownCast(input)) {
    copy->DeepCopy(mesh);
  } else if (vtkSmartPointer<vtkPolyData> shape = attachment->GetPolyData()) {
    copy->DeepCopy(shape);
  }
  return copy;
}

}  // namespace

// Puts attachments, teeth and arch into the state of one stage and returns the stage now shown.
// Without any steps it only sets m_currentStep and leaves the model alone.
int TreatmentPlanObject::RecoveryStage(int stage, std::vector<ToothID>* shownTeeth) {
  if (m_stepNum <= 0) {
    m_currentStep = m_stepNum;
    return m_currentStep;
  }
  // A request past the end means the last stage: with 12 steps, 15 shows 12. If 12 is already
  // current, nothing is applied again.
  if (stage > m_stepNum) {
    if (m_currentStep == m_stepNum) return m_stepNum;
    stage = m_stepNum;
  }
  m_currentStep = stage;
  ShowAttachmentsOfStage(stage);

  for (auto& [id, info] : m_toothStages) {
    ToothObject* tooth = Tooth(id);
    const auto placement = info.stageTransforms.find(stage);
    if (!tooth || placement == info.stageTransforms.end() || !placement->second) {
      LOG_WARNING("tooth ", id, " has no placement at stage ", stage, "; left as it is");
      continue;
    }
    // A pulled-out tooth also needs a placement at this stage to get here; it is then hidden,
    // neither moved nor added to shownTeeth.
    tooth->SetIsPullOut(info.isPullOut != 0);
    vtkSmartPointer<vtkActor> actor = tooth->GetToothActor();
    if (info.isPullOut) {
      if (actor) actor->SetVisibility(false);
      continue;
    }
    if (actor) actor->SetVisibility(m_isVisible);
    if (shownTeeth) shownTeeth->push_back(id);
    placement->second->Update();
    tooth->GetCoordinateSystem()->SetMatrix(placement->second->GetMatrix());
    tooth->GetCoordinateSystem()->UpdateTransform();
  }

  // The arch transform belongs to the last stage alone. At the others the arch goes back to its
  // original status, otherwise the shift would remain when stepping back from the end.
  if (stage != m_stepNum) {
    if (m_moveArchFB) m_moveArchFB->ResetOriginalStatus(m_archType);
  } else if (m_applyArchTransform) {
    if (ArchObject* arch = m_mouth ? m_mouth->GetArchObject(m_archType) : nullptr) {
      m_archTransform->Update();
      arch->GetArchTransform()->SetMatrix(m_archTransform->GetMatrix());
      arch->GetArchTransform()->Update();
    }
  }
  return m_currentStep;
}

// Applies a stage to one tooth and leaves m_currentStep, the attachments and the arch untouched. A
// stage past the end is ignored here instead of being clamped, and a tooth that is not pulled out
// is shown whatever m_isVisible says.
void TreatmentPlanObject::RecoveryStage(int stage, ToothID tooth) {
  if (m_stepNum <= 0 || stage > m_stepNum) return;
  const auto info = m_toothStages.find(tooth);
  ToothObject* object = Tooth(tooth);
  if (info == m_toothStages.end() || !object) return;
  object->SetIsPullOut(info->second.isPullOut != 0);
  vtkSmartPointer<vtkActor> actor = object->GetToothActor();
  if (info->second.isPullOut) {
    if (actor) actor->SetVisibility(false);
  } else {
    const auto placement = info->second.stageTransforms.find(stage);
    if (placement == info->second.stageTransforms.end() || !placement->second) {
      LOG_WARNING("tooth ", tooth, " has no placement at stage ", stage, "; left as it is");
      return;
    }
    if (actor) actor->SetVisibility(true);
    placement->second->Update();
    object->GetCoordinateSystem()->SetMatrix(placement->second->GetMatrix());
    object->GetCoordinateSystem()->UpdateTransform();
  }
  LOG_INFO("MSG#", "TreatmentPlanObject::RecoveryStage", "#", "done");
}

// Brings the live attachments in line with the records: creates those that are on at the stage and
// deletes those that are not. A record that already has its attachment is skipped, so repeating a
// stage adds nothing.
void TreatmentPlanObject::ShowAttachmentsOfStage(int stage) {
  if (m_attachments.empty() || !m_attachmentFB) return;
  for (const auto& record : m_attachments) {
    // The marker is rewritten first, so that IsOnAtStage below tests a real upper bound.
    if (record->uninstallStep == -1) record->uninstallStep = TreatmentAttachmentInfo::kToTheEnd;
    if (record->IsOnAtStage(stage)) {
      if (record->attachment) continue;
      // Copies are handed over, so later edits of the live attachment do not reach the record
      // until AutoUpdateTransform stores them.
      vtkSmartPointer<vtkTransform> placement = CopyOf(record->placementTransform);
      vtkSmartPointer<vtkTransform> edit = CopyOf(record->editTransform);
      std::string name = record->name;
      ToothID tooth = record->toothId;
      CVector3d point = record->adherePoint;
      if (m_attachmentFB->AddAttachment(name, tooth, &point, nullptr, placement, edit, false,
                                        static_cast<AttachmentPositionType>(0)) >= 0) {
        const std::list<AttachmentObject*> list = m_attachmentFB->GetAttachmentListWithGivenToothID(tooth);
        // AddAttachment gives back only a number, so the new attachment is taken from the end of
        // the tooth's list.
        if (!list.empty()) record->attachment = list.back();
      }
      record->isDeleted = 0;
    } else if (record->attachment && record->isDeleted == 0) {
      m_attachmentFB->DeleteAttachment(record->attachment);
      record->isDeleted = 1;
      // The pointer must be cleared with the deletion: it would dangle otherwise, and the null is
      // what makes a later stage create the attachment again.
      record->attachment = nullptr;
    }
  }
  // Runs after the loop so that attachments just created follow the plan's visibility too.
  if (m_archType == kUpperArch) m_attachmentFB->ShowOrHideUpAttachments(m_isVisible);
  if (m_archType == kLowerArch) m_attachmentFB->ShowOrHideDownAttachments(m_isVisible);
}

// Takes a snapshot that can rebuild the attachment after it is deleted. The caller must still set
// the install and uninstall steps, and the tooth when the attachment has none.
std::unique_ptr<TreatmentAttachmentInfo> TreatmentPlanObject::RecordOf(AttachmentObject* attachment) const {
  auto record = std::make_unique<TreatmentAttachmentInfo>();
  record->name = attachment->GetName();
  if (ToothObject* tooth = attachment->GetToothObject()) record->toothId = tooth->GetToothID();
  record->placementTransform = CopyOf(attachment->GetPlacementTransform());
  record->editTransform = CopyOf(attachment->GetEditTransform());
  record->adherePoint = attachment->GetAdherePoint();
  record->shape = MeshCopyOf(attachment);
  record->attachment = attachment;
  return record;
}

// Only the records go; the live attachments they point to stay on the model.
void TreatmentPlanObject::DestroyAttachmentRecords() { m_attachments.clear(); }

// Records the last attachment in the tooth's list, taken as the one just added. Nothing is
// recorded while the plan has no steps.
void TreatmentPlanObject::RecordAttaStep(ToothID tooth, bool clampStep) {
  if (!m_attachmentFB || m_stepNum <= 0) return;
  const std::map<int, std::list<AttachmentObject*>> registry = m_attachmentFB->GetWholeAttachmentsOnToothInfoMap();
  const auto entry = registry.find(tooth);
  if (entry == registry.end() || entry->second.empty() || !entry->second.back()) return;
  std::unique_ptr<TreatmentAttachmentInfo> record = RecordOf(entry->second.back());
  if (record->toothId == kNoTooth) record->toothId = tooth;
  // Without this a current step of -1 would give an uninstall step of 0, before any stage is
  // reached.
  if (clampStep && m_currentStep < 0) m_currentStep = 0;
  record->installStep = 0;
  // The uninstall step is the first stage without the attachment: shown at stage 5, it gets 6.
  record->uninstallStep = m_currentStep + 1;  // bonded up to the shown stage
  m_attachments.push_back(std::move(record));
}

// Takes the attachment off the stages up to the shown one. Must run while the attachment still
// exists, since its transforms are read here.
void TreatmentPlanObject::DeleteAtta(AttachmentObject* attachment) {
  if (!attachment) return;
  const int c = m_currentStep;
  for (auto it = m_attachments.begin(); it != m_attachments.end(); ++it) {
    TreatmentAttachmentInfo& record = **it;
    if (record.attachment != attachment) continue;
    if (record.uninstallStep == -1) record.uninstallStep = TreatmentAttachmentInfo::kToTheEnd;
    if (c >= record.uninstallStep) return;  // it ends before the shown stage
    // Later stages still need it, so the record now starts after the shown stage. With 10 steps,
    // stage 4 shown and an open end, it moves to install step 5. Had the record ended at 5, or
    // were stage 10 shown, nothing would remain and it is erased below.
    if (record.uninstallStep != c + 1 && c != m_stepNum) {
      record.installStep = c + 1;
      record.placementTransform = CopyOf(attachment->GetPlacementTransform());
      record.editTransform = CopyOf(attachment->GetEditTransform());
      // The record lets go of the attachment, so that ShowAttachmentsOfStage creates a new one
      // when a later stage is shown.
      record.attachment = nullptr;
      std::ostringstream rows;
      vtkMatrix4x4* m = record.placementTransform->GetMatrix();
      for (int i = 0; i < 4; ++i)
        rows << ' ' << m->GetElement(i, 0) << ' ' << m->GetElement(i, 1) << ' ' << m->GetElement(i, 2) << ' '
             << m->GetElement(i, 3) << ';';
      LOG_INFO("卸载步数", rows.str());
      continue;
    }
    // Erasing invalidates the iterator, so the loop has to end here.
    m_attachments.erase(it);
    return;
  }
}

// Removes the arch's live attachments but keeps the records, whose steps and shapes let the next
// shown stage put them back.
void TreatmentPlanObject::AutoClearAtta() {
  if (!m_attachmentFB || m_attachmentFB->GetWholeAttachmentsOnToothInfoMap().empty()) return;
  ArchType arch = m_archType;
  m_attachmentFB->DeleteAttachment(arch);
  for (const auto& record : m_attachments) {
    // These pointers would otherwise refer to deleted attachments, and the records would look as
    // if already shown.
    record->attachment = nullptr;
    record->isDeleted = 0;
  }
  LOG_INFO("MSG#", "TreatmentPlanObject::AutoClearAtta", "#", "done");
}

// Stores the current position and shape of a live attachment in its record. Without this, leaving
// the stage and returning would bring back the old placement. The steps stay as they are.
void TreatmentPlanObject::AutoUpdateTransform(AttachmentObject* attachment) {
  LOG_INFO("MSG#", "TreatmentPlanObject::AutoUpdateTransform", "#", "start");
  if (attachment)
    for (const auto& record : m_attachments) {
      if (record->attachment != attachment) continue;
      record->placementTransform = CopyOf(attachment->GetPlacementTransform());
      record->editTransform = CopyOf(attachment->GetEditTransform());
      record->adherePoint = attachment->GetAdherePoint();
      record->shape = MeshCopyOf(attachment);
    }
  LOG_INFO("MSG#", "TreatmentPlanObject::AutoUpdateTransform", "#", "done");
}

// Rebuilds the records from the attachments already on the model, each lasting from stage 0 to the
// end. The old records are dropped even when there is no attachment block to read from.
void TreatmentPlanObject::DetectAttaBeforeOpenTreatment(ArchType arch) {
  DestroyAttachmentRecords();
  if (!m_attachmentFB) return;
  // Upper teeth are 1 to 16 and lower teeth 17 to 32; any other arch value covers 1 to 32.
  const ToothID first = arch == kLowerArch ? 17 : 1;
  const ToothID last = arch == kUpperArch ? 16 : 32;
  for (const auto& [tooth, list] : m_attachmentFB->GetWholeAttachmentsOnToothInfoMap()) {
    if (tooth < first || tooth > last || list.empty()) continue;
    LOG_INFO("MSG#", "TreatmentPlanObject::DetectAttaBeforeOpenTreatment", "#",
             "There are some attachments before open treatment");
    for (AttachmentObject* attachment : list) {
      if (!attachment || !attachment->GetPlacementTransform()) continue;
      // The adhere point is kept too, so that the attachment put back by a
      // stage sits where it was.
      std::unique_ptr<TreatmentAttachmentInfo> record = RecordOf(attachment);
      if (record->toothId == kNoTooth) record->toothId = tooth;
      record->installStep = 0;
      record->uninstallStep = TreatmentAttachmentInfo::kToTheEnd;
      m_attachments.push_back(std::move(record));
    }
    LOG_INFO("MSG#", "TreatmentPlanObject::DetectAttaBeforeOpenTreatment", "#", "record attachments info done");
  }
}

// Fits the records to a changed number of steps. With 10 steps, a record installed at 12 is erased
// and an uninstall step of 15 becomes 11, which keeps it on through stage 10. An open end is kept.
void TreatmentPlanObject::ClampAttachmentSteps() {
  if (m_attachments.empty() || (m_archType != kUpperArch && m_archType != kLowerArch)) return;
  for (auto it = m_attachments.begin(); it != m_attachments.end();) {
    TreatmentAttachmentInfo& record = **it;
    if (record.installStep > m_stepNum) {
      // The loop header has no increment, because erase already returns the next record.
      it = m_attachments.erase(it);
      continue;
    }
    if (record.uninstallStep > m_stepNum && record.uninstallStep != TreatmentAttachmentInfo::kToTheEnd)
      record.uninstallStep = m_stepNum + 1;
    ++it;
  }
}

// Matches the install step exactly; an attachment that is merely still on at the stage does not
// count.
bool TreatmentPlanObject::IsAttachmentTInstallStep(int stage) const {
  return std::any_of(m_attachments.begin(), m_attachments.end(), [&](const auto& record) {
    return record->installStep == stage && !IsAttachmentKindExcluded(AttachmentKindSet::InstallStepQuery, record->name);
  });
}

bool TreatmentPlanObject::HasIpr() const {
  if (!m_iprFB) return false;
  const IPRStepMap* steps = m_iprFB->Getm_WholeIPRMap(m_archType);
  return steps && !steps->empty();
}
