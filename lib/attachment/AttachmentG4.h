#pragma once

#include "attachment/AttachmentObject.h"

// Kind "g4"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentG4 : public AttachmentObject {
 public:
  ~AttachmentG4() override = default;
};
