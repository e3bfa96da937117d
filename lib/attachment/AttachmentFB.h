#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

#include <string>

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
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AttachmentFB)
