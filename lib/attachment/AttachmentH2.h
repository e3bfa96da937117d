#pragma once

#include "attachment/AttachmentObject.h"

// Kind "h2"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentH2 : public AttachmentObject {
 public:
  ~AttachmentH2() override = default;
};
