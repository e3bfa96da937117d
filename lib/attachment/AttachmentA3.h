#pragma once

#include "attachment/AttachmentObject.h"

// Kind "a3"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentA3 : public AttachmentObject {
 public:
  ~AttachmentA3() override = default;
};
