#pragma once

#include "attachment/AttachmentObject.h"

// Kind "c1"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentC1 : public AttachmentObject {
 public:
  ~AttachmentC1() override = default;
};
