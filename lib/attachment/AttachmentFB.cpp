#include "attachment/AttachmentFB.h"

#include "core/ConsoleLog.h"
#include "core/LibraryTables.h"

AttachmentFB::AttachmentFB() { m_type = FB_ATTACHMENT; }

AttachmentFB::~AttachmentFB() = default;

void AttachmentFB::OnFBOpen() {}

void AttachmentFB::OnFBClose() {}

int AttachmentFB::FromString(const std::string& code) {
  for (const auto& entry : AttachmentTypeCodes())
    if (entry.second == code) return entry.first;
  return -1;
}

void AttachmentFB::Setm_CurSelectAttachmentName(std::string name) { LOG_INFO("does nothing yet: ", name); }

void AttachmentFB::PasteAttachment() { LOG_INFO("does nothing yet"); }

void AttachmentFB::DeleteAttachment() { LOG_INFO("does nothing yet"); }
