#pragma once

#include "attachment/AttachmentObject.h"

// Kind "a2"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentA2 : public AttachmentObject {
 public:
  ~AttachmentA2() override = default;
};
