#pragma once

#include "attachment/AttachmentObject.h"

// Kind "e2"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentE2 : public AttachmentObject {
 public:
  ~AttachmentE2() override = default;
};
