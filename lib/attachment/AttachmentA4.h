#pragma once

#include "attachment/AttachmentObject.h"

// Kind "a4"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentA4 : public AttachmentObject {
 public:
  ~AttachmentA4() override = default;
};
