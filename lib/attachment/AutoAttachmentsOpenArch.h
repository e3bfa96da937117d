/*
 * Supplies the template the factory makes for AUTO_ATTACHMENT_OPEN_BITE, with its table filled by
 * SetAttachmentRules.
 */
#pragma once

#include "attachment/AutoAttachmentSetting.h"

// Open bite: 24 entries.
class AutoAttachmentsOpenArch : public AutoAttachmentSetting {
 public:
  ~AutoAttachmentsOpenArch() override = default;
  void SetAttachmentRules() override;
  std::vector<AutoAttachmentPaseInfo> GetAttachmentRules() override { return m_rules; }
};
