#pragma once

#include "attachment/AttachmentObject.h"

// Kind "d1"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentD1 : public AttachmentObject {
 public:
  ~AttachmentD1() override = default;
};
