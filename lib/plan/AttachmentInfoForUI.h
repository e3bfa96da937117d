#pragma once

#include <string>
#include <vector>

#include "core/ToothID.h"

struct AttachmentEntryForUI {
  int toothFDI = 0;
  int installStep = 0;
  int uninstallStep = 0;  // 9999: to the end
  std::string name;
};

// One entry per attachment record of a plan, in record order.
struct AttachmentInfoForUI {
  ArchType archType = kNoArch;
  std::vector<AttachmentEntryForUI> items;
  int count = 0;
};
