#pragma once

#include "attachment/AttachmentObject.h"

// Kind "e3"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentE3 : public AttachmentObject {
 public:
  ~AttachmentE3() override = default;
};
