#pragma once

#include "attachment/AttachmentObject.h"

// Kind "g1"; the factory gives its parameters to the attachment it fills.
class MOLVRALIB_API AttachmentG1 : public AttachmentObject {
 public:
  ~AttachmentG1() override = default;
};
