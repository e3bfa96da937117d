#pragma once

#include "attachment/AttachmentObject.h"

// Kind "c4"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentC4 : public AttachmentObject {
 public:
  ~AttachmentC4() override = default;
};
