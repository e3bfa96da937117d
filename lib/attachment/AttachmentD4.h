#pragma once

#include "attachment/AttachmentObject.h"

// Kind "d4"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentD4 : public AttachmentObject {
 public:
  ~AttachmentD4() override = default;
};
