#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

#include <list>
#include <map>
#include <string>

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class AttachmentObject;
class AttatchmentList;
using AttachmentPositionType = int;
// Until the attachment block is built, the operations the plan calls only log.
#define MOLVRA_ATTACHMENT_BLOCK_PENDING 1

// Registered under its id; its tool comes with its own work.
//
// Placeholders until attachments are built: Setm_CurSelectAttachmentName,
// PasteAttachment and DeleteAttachment only log that they do nothing yet.
// They are virtual so that a test can see the window's calls.
class MOLVRALIB_API AttachmentFB : public AbstractFunctionBlock {
 public:
  AttachmentFB();
  ~AttachmentFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // The kind whose shape code equals the text exactly (case-sensitive), or -1.
  static int FromString(const std::string& code);

  // The kind that the next paste places.
  virtual void Setm_CurSelectAttachmentName(std::string name);
  // Places an attachment of the current kind on the tooth under the mouse.
  virtual void PasteAttachment();
  // Deletes the selected attachment.
  virtual void DeleteAttachment();

  // What the plan calls to show its stages and keep its records.
  int AddAttachment(std::string& name, ToothID& tooth, CVector3d* point, CVector3d* normal, vtkTransform* placement,
                    vtkSmartPointer<vtkTransform> edit, bool select, AttachmentPositionType position);
  void DeleteAttachment(AttachmentObject* attachment);
  void DeleteAttachment(ArchType jaw);
  std::list<AttachmentObject*> GetAttachmentListWithGivenToothID(ToothID tooth);
  std::map<int, std::list<AttachmentObject*>> GetWholeAttachmentsOnToothInfoMap();
  void ShowOrHideUpAttachments(bool visible);
  void ShowOrHideDownAttachments(bool visible);
  void Initialized();
  virtual AttatchmentList* Getm_AttatchmentRepositoryPtr();
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AttachmentFB)
