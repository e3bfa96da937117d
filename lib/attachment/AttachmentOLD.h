#pragma once

#include "attachment/AttachmentObject.h"

// The default kind, of every shape name outside "a1" ... "h3".
class MOLVRALIB_API AttachmentOLD : public AttachmentObject {
 public:
  ~AttachmentOLD() override = default;
};
