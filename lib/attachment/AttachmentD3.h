#pragma once

#include "attachment/AttachmentObject.h"

// Kind "d3"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentD3 : public AttachmentObject {
 public:
  ~AttachmentD3() override = default;
};
