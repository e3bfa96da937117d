#pragma once

#include "attachment/AutoAttachmentSetting.h"

// Makes the template object of a type with its table filled.
class AutoAttachmentFactory : public AutoAttachmentSetting {
 public:
  ~AutoAttachmentFactory() override = default;
  // Owned by the caller; null for a type outside 0-6.
  AutoAttachmentSetting* CreateAutoAttachmentSetting(AutoAttachmentType type);
};
