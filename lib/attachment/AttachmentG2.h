#pragma once

#include "attachment/AttachmentObject.h"

// Kind "g2"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentG2 : public AttachmentObject {
 public:
  ~AttachmentG2() override = default;
};
