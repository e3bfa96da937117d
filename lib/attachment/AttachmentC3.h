#pragma once

#include "attachment/AttachmentObject.h"

// Kind "c3"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentC3 : public AttachmentObject {
 public:
  ~AttachmentC3() override = default;
};
