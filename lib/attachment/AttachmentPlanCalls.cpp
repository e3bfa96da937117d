// What the plan calls of the attachment block, until the block is built.
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/AttatchmentList.h"
#include "core/ConsoleLog.h"

// Construction relies entirely on the initialisers in the class: no tooth, type -1, zero size
// limits and both flags for selection and visibility off.
AttachmentObject::AttachmentObject() = default;
AttachmentObject::~AttachmentObject() = default;
std::string AttachmentObject::GetName() { return {}; }
vtkSmartPointer<vtkPolyData> AttachmentObject::GetPolyData() { return nullptr; }
vtkSmartPointer<vtkActor> AttachmentObject::GetActor() { return nullptr; }
ToothObject* AttachmentObject::GetToothObject() { return nullptr; }
vtkSmartPointer<vtkTransform> AttachmentObject::GetPlacementTransform() { return nullptr; }
vtkSmartPointer<vtkTransform> AttachmentObject::GetEditTransform() { return nullptr; }
CVector3d AttachmentObject::GetAdherePoint() { return {}; }

void AttatchmentList::LoadFromFolder(std::string folder) { LOG_INFO("does nothing yet: ", folder); }

// Returns -1 whatever the arguments, so a caller has to treat a negative result as no attachment
// added. name and tooth come in by non-const reference but are left as passed, and none of the
// pointers is dereferenced.
int AttachmentFB::AddAttachment(std::string& name, ToothID& tooth, CVector3d*, CVector3d*, vtkTransform*,
                                vtkSmartPointer<vtkTransform>, bool, AttachmentPositionType) {
  LOG_INFO("does nothing yet: ", name, " on ", tooth);
  return -1;
}

// The pointer is neither dereferenced nor freed, so it stays as valid after the call as it was
// before, and null is accepted.
void AttachmentFB::DeleteAttachment(AttachmentObject*) { LOG_INFO("does nothing yet"); }

void AttachmentFB::DeleteAttachment(ArchType jaw) { LOG_INFO("does nothing yet: ", jaw); }

// The list is returned by value and is empty for any tooth, so a loop over it runs zero times.
std::list<AttachmentObject*> AttachmentFB::GetAttachmentListWithGivenToothID(ToothID tooth) {
  LOG_INFO("does nothing yet: ", tooth);
  return {};
}

std::map<int, std::list<AttachmentObject*>> AttachmentFB::GetWholeAttachmentsOnToothInfoMap() {
  LOG_INFO("does nothing yet");
  return {};
}

void AttachmentFB::ShowOrHideUpAttachments(bool visible) { LOG_INFO("does nothing yet: ", visible); }

void AttachmentFB::ShowOrHideDownAttachments(bool visible) { LOG_INFO("does nothing yet: ", visible); }

void AttachmentFB::Initialized() { LOG_INFO("does nothing yet"); }

// The result is null, so a caller must test it before asking the list for a shape or an index.
AttatchmentList* AttachmentFB::Getm_AttatchmentRepositoryPtr() {
  LOG_INFO("does nothing yet");
  return nullptr;
}
