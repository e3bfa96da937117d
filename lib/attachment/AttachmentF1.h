#pragma once

#include "attachment/AttachmentObject.h"

// Kind "f1"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentF1 : public AttachmentObject {
 public:
  ~AttachmentF1() override = default;
};
