#pragma once

#include "attachment/AttachmentObject.h"

// Kind "f3"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentF3 : public AttachmentObject {
 public:
  ~AttachmentF3() override = default;
};
