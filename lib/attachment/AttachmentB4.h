#pragma once

#include "attachment/AttachmentObject.h"

// Kind "b4"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentB4 : public AttachmentObject {
 public:
  ~AttachmentB4() override = default;
};
