#pragma once

#include "attachment/AttachmentObject.h"

// Kind "d2"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentD2 : public AttachmentObject {
 public:
  ~AttachmentD2() override = default;
};
