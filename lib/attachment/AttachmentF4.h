#pragma once

#include "attachment/AttachmentObject.h"

// Kind "f4"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentF4 : public AttachmentObject {
 public:
  ~AttachmentF4() override = default;
};
