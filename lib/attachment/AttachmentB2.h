#pragma once

#include "attachment/AttachmentObject.h"

// Kind "b2"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentB2 : public AttachmentObject {
 public:
  ~AttachmentB2() override = default;
};
