#pragma once

#include "attachment/AttachmentObject.h"

// One row of the kind table: three (minimum, maximum) size pairs along the
// shape's x, y and z, colour class, side, rotation rule, tooth restriction.
struct AttachmentKindRow {
  double pairs[3][2];
  AttachmentColor color;
  AttachmentPlaceOnSingleToothSide side;
  int rotationRule;
  int toothRestriction;
};

// Gives attachments the parameters of their kind.
class MOLVRALIB_API AttachmentFactory : public AttachmentObject {
 public:
  ~AttachmentFactory() override = default;

  // Applies the kind's row to target (the default row, kind index -1, for a
  // kind outside 0-30; only "f1" is made deformable) and returns a new object
  // of the kind's class, which carries none of it: the caller deletes it.
  AttachmentObject* CreateAttachment(AttachmentType kind, AttachmentObject* target);

  // The row of a kind; the default row for a kind outside 0-30.
  static const AttachmentKindRow& KindRow(AttachmentType kind);
};
