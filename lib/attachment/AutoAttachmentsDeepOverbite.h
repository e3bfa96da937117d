/*
 * Supplies a template whose entries appear once SetAttachmentRules has run; GetAttachmentRules
 * then returns a copy of them.
 */
#pragma once

#include "attachment/AutoAttachmentSetting.h"

// Deep overbite: 16 entries.
class AutoAttachmentsDeepOverbite : public AutoAttachmentSetting {
 public:
  ~AutoAttachmentsDeepOverbite() override = default;
  void SetAttachmentRules() override;
  std::vector<AutoAttachmentPaseInfo> GetAttachmentRules() override { return m_rules; }
};
