#pragma once

#include "attachment/AutoAttachmentSetting.h"

// Molar distalization: 20 entries, an "e1"/"e2" beside each upper canine's "a2".
class AttachmentsMolarDistalization : public AutoAttachmentSetting {
 public:
  ~AttachmentsMolarDistalization() override = default;
  void SetAttachmentRules() override;
  std::vector<AutoAttachmentPaseInfo> GetAttachmentRules() override { return m_rules; }
};
