#pragma once

#include "attachment/AttachmentObject.h"

// Kind "h1"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentH1 : public AttachmentObject {
 public:
  ~AttachmentH1() override = default;
};
