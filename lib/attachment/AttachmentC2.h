#pragma once

#include "attachment/AttachmentObject.h"

// Kind "c2"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentC2 : public AttachmentObject {
 public:
  ~AttachmentC2() override = default;
};
