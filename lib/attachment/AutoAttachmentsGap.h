/*
 * Supplies a template that the factory returns already filled; a directly built object starts
 * empty.
 */
#pragma once

#include "attachment/AutoAttachmentSetting.h"

// Scattered gaps: 14 entries.
class AutoAttachmentsGap : public AutoAttachmentSetting {
 public:
  ~AutoAttachmentsGap() override = default;
  void SetAttachmentRules() override;
  std::vector<AutoAttachmentPaseInfo> GetAttachmentRules() override { return m_rules; }
};
