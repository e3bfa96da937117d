#pragma once

#include "attachment/AttachmentObject.h"

// Kind "e1"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentE1 : public AttachmentObject {
 public:
  ~AttachmentE1() override = default;
};
