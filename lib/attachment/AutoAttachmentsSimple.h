/*
 * Supplies the template the factory makes for AUTO_ATTACHMENT_UNIVERSAL; GetAttachmentRules
 * returns its entries by value.
 */
#pragma once

#include "attachment/AutoAttachmentSetting.h"

// Universal: 12 entries.
class AutoAttachmentsSimple : public AutoAttachmentSetting {
 public:
  ~AutoAttachmentsSimple() override = default;
  void SetAttachmentRules() override;
  std::vector<AutoAttachmentPaseInfo> GetAttachmentRules() override { return m_rules; }
};
