#pragma once

#include <cstddef>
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
  template <std::size_t N>
  void Add(const AutoAttachmentPaseInfo (&rules)[N]) {
    m_rules.insert(m_rules.end(), rules, rules + N);
  }

  std::vector<AutoAttachmentPaseInfo> m_rules;
};
