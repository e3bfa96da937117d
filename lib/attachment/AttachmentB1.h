#pragma once

#include "attachment/AttachmentObject.h"

// Kind "b1"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentB1 : public AttachmentObject {
 public:
  ~AttachmentB1() override = default;
};
