#pragma once

#include "attachment/AttachmentObject.h"

// Kind "g3"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentG3 : public AttachmentObject {
 public:
  ~AttachmentG3() override = default;
};
