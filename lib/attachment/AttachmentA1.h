#pragma once

#include "attachment/AttachmentObject.h"

// Kind "a1"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentA1 : public AttachmentObject {
 public:
  ~AttachmentA1() override = default;
};
