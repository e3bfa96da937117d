// Automatic placement by treatment template: every entry of the template's
// table through the add by name, then, for molar distalization, each upper
// canine's "e1"/"e2" moved next to its "a2".
#include <iostream>
#include <memory>

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/AutoAttachmentFactory.h"
#include "core/LibraryTables.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "attachment/StagedPlan.h"

namespace {

// Picks a corner on the maximum-z face of the shape's bounding box and takes it through the
// actor's transform. With bounds x -1..1, y -2..2, z 0..1, maxX true and maxY false give (1, -2,
// 1) before the transform. A shape without points uses the local origin.
CVector3d Corner(AttachmentObject* a, bool maxX, bool maxY) {
  double b[6] = {0, 0, 0, 0, 0, 0};
  if (a->GetPolyData() && a->GetPolyData()->GetNumberOfPoints() > 0) a->GetPolyData()->GetBounds(b);
  double p[3] = {maxX ? b[1] : b[0], maxY ? b[3] : b[2], b[5]};
  if (vtkLinearTransform* user = a->GetActor()->GetUserTransform()) user->TransformPoint(p, p);
  return CVector3d(p);
}

}  // namespace

// Places the table's entries first, since FixAttachmentPos searches for attachments that must
// already be registered. OnArchVisible then applies the jaw visibility to the new actors, and the
// plan is saved after the last change.
void AttachmentFB::AutoAddAttachment(AutoAttachmentType type) {
  AutoAttachmentFactory factory;
  std::unique_ptr<AutoAttachmentSetting> rules(factory.CreateAutoAttachmentSetting(type));
  if (!rules) return;
  for (const AutoAttachmentPaseInfo& entry : rules->GetAttachmentRules()) AutoPasteAttachment(entry);
  FixAttachmentPos(type);
  if (m_molvraData) OnArchVisible(m_molvraData->GetVisibleArch());
  if (StagedPlan* plan = Plan()) plan->SaveTreatmentFile();
  RenderIfShown();
}

void AttachmentFB::AutoPasteAttachment(AutoAttachmentPaseInfo info) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!GetIsFBOpened() || !mouth) return;
  StagedPlan* plan = Plan();
  m_addByName = true;
  // A -1 in either field marks an entry with nothing to place.
  if (info.toothId == -1 || info.attachmentType == -1) return;
  ToothObject* tooth = mouth->GetToothObject(info.toothId);
  if (!tooth || tooth->GetIsPullOut()) return;
  const auto& codes = AttachmentTypeCodes();
  const auto code = codes.find(info.attachmentType);
  std::string name = code == codes.end() ? std::string() : code->second;
  ToothID id = info.toothId;
  // The step and the jaw are recorded after a successful add, so a refused entry records no step
  // here.
  if (AddAttachment(name, id, info.positionType) == -1 || !plan) return;
  plan->RecordAttaStep(id, false);
  plan->SetIsSaveTreatmentFile(GetArchTypeOfTooth(id), true);
}

void AttachmentFB::FixAttachmentPos(AutoAttachmentType type) {
  if (type != AUTO_ATTACHMENT_MOLAR_DISTALIZATION) return;
  for (ToothID canine : {6, 11}) {
    AttachmentObject* anchor = nullptr;
    AttachmentObject* moved = nullptr;
    for (AttachmentObject* a : GetAttachmentModelFromToothID(canine)) {
      // With several matches the last in the list wins; "e1" and "e2" compete for the same slot.
      if (a->GetName() == "a2") anchor = a;
      if (a->GetName() == "e1" || a->GetName() == "e2") moved = a;
    }
    if (!anchor || !moved) continue;
    std::cout << "find att" << std::endl;
    ChangeAttachmnetPos(canine, anchor, moved);
    // Refits the shape at its new place; DeformToTooth returns at once with fewer than five deform
    // points.
    moved->DeformToTooth(MainRenderer());
  }
}

void AttachmentFB::ChangeAttachmnetPos(ToothID tooth, AttachmentObject* anchor, AttachmentObject* moved) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  ToothObject* toothObject = mouth ? mouth->GetToothObject(tooth) : nullptr;
  if (!toothObject || !anchor || !moved) return;
  // The x sides are mirrored between the two canines: tooth 11 uses the anchor's maximum-x side,
  // tooth 6 its minimum-x side, each with the opposite side of the moved shape.
  const bool left = tooth == 11;
  const CVector3d p1 = Corner(anchor, left, false);
  const CVector3d p2 = Corner(moved, !left, true);
  const double d = (p1 - p2).Length();
  // Corners on one another give no direction: nothing to move.
  if (d < 1e-9) return;
  // Unit direction from the moved corner to the anchor corner: p1 = (3, 0, 0) and p2 = (1, 0, 0)
  // give d = 2 and u = (1, 0, 0).
  const CVector3d u = (p1 - p2) / d;

  vtkLinearTransform* toothTransform = toothObject->GetToothActor()->GetUserTransform();
  double e3[3] = {moved->GetAdherePoint()[0], moved->GetAdherePoint()[1], moved->GetAdherePoint()[2]};
  CVector3d first;
  toothObject->GetFirstAxis(first);
  ToothFeatureObject* feature = toothObject->GetToothFeatureObject();
  const CVector3d faccLocal = feature ? feature->GetToothFACCDirection() : CVector3d();
  double f3[3] = {first[0], first[1], first[2]};
  double g3[3] = {faccLocal[0], faccLocal[1], faccLocal[2]};
  if (toothTransform) {
    // The adhere point takes the tooth's translation; the two directions must not, hence
    // TransformVector for them.
    toothTransform->TransformPoint(e3, e3);
    toothTransform->TransformVector(f3, f3);
    toothTransform->TransformVector(g3, g3);
  }
  const CVector3d e(e3);
  // A zero direction stays zero instead of being normalised, so its 1.2 step below adds nothing.
  const CVector3d f = CVector3d(f3).Length() > 0 ? CVector3d(f3).UnitVector() : CVector3d(f3);
  const CVector3d g = CVector3d(g3).Length() > 0 ? CVector3d(g3).UnitVector() : CVector3d(g3);

  // Moves in several steps, each call getting a target and the start it is offset from. The
  // variable c carries the start: with d = 2 it is e + u, then e + 2.2u after the 0.6 d step, and
  // then gains 1.2f, -1.2g and 0.1u.
  CVector3d c = e + u * (d / 2);
  TranslateAttachmentOnSurface(moved, c, e);
  TranslateAttachmentOnSurface(moved, c + u * (d / 2), c);
  c = c + u * (0.6 * d);
  TranslateAttachmentOnSurface(moved, c + f * 1.2, c);
  c = c + f * 1.2;
  TranslateAttachmentOnSurface(moved, c - g * 1.2, c);
  c = c - g * 1.2;
  TranslateAttachmentOnSurface(moved, c + u * 0.1, c);
  c = c + u * 0.1;
  TranslateAttachmentOnSurface(moved, c + u * 0.05, c);

  if (StagedPlan* plan = Plan()) {
    plan->SetIsSaveTreatmentFile(GetArchTypeOfTooth(moved->GetToothObject()->GetToothID()), true);
    plan->AutoUpdateTransform(moved);
    plan->SaveTreatmentFile();
  }
}
