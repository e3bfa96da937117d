#pragma once

#include "attachment/AttachmentObject.h"

// Kind "e4"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentE4 : public AttachmentObject {
 public:
  ~AttachmentE4() override = default;
};
