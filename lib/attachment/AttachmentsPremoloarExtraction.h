/*
 * Supplies the template that gives the first premolars no entry; its table stays empty until
 * SetAttachmentRules runs.
 */
#pragma once

#include "attachment/AutoAttachmentSetting.h"

// Premolar extraction: 24 entries.
class AttachmentsPremoloarExtraction : public AutoAttachmentSetting {
 public:
  ~AttachmentsPremoloarExtraction() override = default;
  void SetAttachmentRules() override;
  std::vector<AutoAttachmentPaseInfo> GetAttachmentRules() override { return m_rules; }
};
