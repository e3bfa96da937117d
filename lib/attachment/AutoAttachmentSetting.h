#pragma once

#include <vector>

#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "core/ToothID.h"

// One entry of a template: the kind (0-30) at the position type on the
// tooth; -1 in the tooth or the kind marks an entry to skip.
struct AutoAttachmentPaseInfo {
  ToothID toothId = -1;
  AttachmentType attachmentType = -1;
  AttachmentPositionType positionType = 0;
};

// A template of automatic placement: its fixed table of entries.
class AutoAttachmentSetting {
 public:
  virtual ~AutoAttachmentSetting() = default;
  // Appends the template's entries to the table; the base has none.
  virtual void SetAttachmentRules() {}
  virtual std::vector<AutoAttachmentPaseInfo> GetAttachmentRules() { return m_rules; }

 protected:
  void Add(ToothID tooth, AttachmentType kind, AttachmentPositionType position) {
    m_rules.push_back({tooth, kind, position});
  }

  std::vector<AutoAttachmentPaseInfo> m_rules;
};
