#pragma once

#include "attachment/AttachmentObject.h"

// Kind "h3"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentH3 : public AttachmentObject {
 public:
  ~AttachmentH3() override = default;
};
