#pragma once

#include "attachment/AttachmentObject.h"

// Kind "b3"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentB3 : public AttachmentObject {
 public:
  ~AttachmentB3() override = default;
};
