#pragma once

#include "attachment/AttachmentObject.h"

// Kind "f2"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentF2 : public AttachmentObject {
 public:
  ~AttachmentF2() override = default;
};
