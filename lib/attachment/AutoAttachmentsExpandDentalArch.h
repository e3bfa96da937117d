/*
 * Supplies a template whose SetAttachmentRules appends to m_rules, so it should run once per
 * object.
 */
#pragma once

#include "attachment/AutoAttachmentSetting.h"

// Arch expansion: 16 entries.
class AutoAttachmentsExpandDentalArch : public AutoAttachmentSetting {
 public:
  ~AutoAttachmentsExpandDentalArch() override = default;
  void SetAttachmentRules() override;
  std::vector<AutoAttachmentPaseInfo> GetAttachmentRules() override { return m_rules; }
};
