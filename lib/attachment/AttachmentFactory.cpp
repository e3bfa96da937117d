/*
 * Turns a numeric attachment kind into two separate results. The number selects a row of
 * constants, which CreateAttachment writes into the attachment it is given, and a class, of which
 * it returns a fresh instance. Table order and switch cases must agree, because the same number
 * drives both. A kind outside 0-30 is accepted and ends at the default row, type -1 and
 * AttachmentOLD. The tables are constant, so calls share no changing state.
 */
#include "attachment/AttachmentFactory.h"

#include "attachment/AttachmentA1.h"
#include "attachment/AttachmentA2.h"
#include "attachment/AttachmentA3.h"
#include "attachment/AttachmentA4.h"
#include "attachment/AttachmentB1.h"
#include "attachment/AttachmentB2.h"
#include "attachment/AttachmentB3.h"
#include "attachment/AttachmentB4.h"
#include "attachment/AttachmentC1.h"
#include "attachment/AttachmentC2.h"
#include "attachment/AttachmentC3.h"
#include "attachment/AttachmentC4.h"
#include "attachment/AttachmentD1.h"
#include "attachment/AttachmentD2.h"
#include "attachment/AttachmentD3.h"
#include "attachment/AttachmentD4.h"
#include "attachment/AttachmentE1.h"
#include "attachment/AttachmentE2.h"
#include "attachment/AttachmentE3.h"
#include "attachment/AttachmentE4.h"
#include "attachment/AttachmentF1.h"
#include "attachment/AttachmentF2.h"
#include "attachment/AttachmentF3.h"
#include "attachment/AttachmentF4.h"
#include "attachment/AttachmentG1.h"
#include "attachment/AttachmentG2.h"
#include "attachment/AttachmentG3.h"
#include "attachment/AttachmentG4.h"
#include "attachment/AttachmentH1.h"
#include "attachment/AttachmentH2.h"
#include "attachment/AttachmentH3.h"
#include "attachment/AttachmentOLD.h"

namespace {

// Kinds 0-30 in order; the values 1.49 and 1.99 are the table's own.
const AttachmentKindRow kKindRows[31] = {
    {{{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 3, 0},       // 0 "a1"
    {{{1.5, 3}, {2, 5.5}, {1, 3}}, 0, 0, 0, 0},       // 1 "a2"
    {{{1.99, 3}, {1.99, 3}, {1, 3}}, 0, 0, 1, 0},     // 2 "a3"
    {{{1.99, 3}, {1.99, 3}, {1, 3}}, 0, 0, 1, 0},     // 3 "a4"
    {{{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 0, 0},       // 4 "b1"
    {{{1.5, 3}, {2, 5.5}, {1, 3}}, 0, 0, 0, 0},       // 5 "b2"
    {{{1.5, 2.5}, {3, 5}, {0, 10}}, 0, 0, 2, 0},      // 6 "b3"
    {{{1.5, 2.5}, {3, 5}, {0, 10}}, 0, 0, 2, 0},      // 7 "b4"
    {{{2, 5.5}, {1.49, 3}, {1, 3}}, 0, 0, 2, 0},      // 8 "c1"
    {{{2, 5.5}, {1.49, 3}, {1, 3}}, 0, 0, 1, 0},      // 9 "c2"
    {{{2.5, 5.5}, {1.5, 3.5}, {1, 3}}, 0, 0, 2, 0},   // 10 "c3"
    {{{2.5, 5.5}, {1.5, 3.5}, {1, 3}}, 0, 0, 2, 0},   // 11 "c4"
    {{{1.5, 3}, {2, 5.5}, {1, 3}}, 0, 0, 1, 0},       // 12 "d1"
    {{{1.5, 3}, {2, 5.5}, {1, 3}}, 0, 0, 1, 0},       // 13 "d2"
    {{{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 2, 0},       // 14 "d3"
    {{{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 2, 0},       // 15 "d4"
    {{{2, 10}, {1.5, 15}, {1, 3}}, 1, 0, 0, 0},       // 16 "e1"
    {{{2, 10}, {1.5, 15}, {1, 3}}, 1, 0, 0, 0},       // 17 "e2"
    {{{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 0, 0},       // 18 "e3"
    {{{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 0, 0},       // 19 "e4"
    {{{2, 10}, {1.5, 15}, {1, 3}}, 1, 0, 0, 0},       // 20 "f1"
    {{{2, 5.5}, {1.5, 3}, {1, 3}}, 1, 0, 0, 0},       // 21 "f2"
    {{{0.5, 10}, {0.5, 10}, {0.5, 10}}, 1, 2, 0, 1},  // 22 "f3"
    {{{3, 5}, {0, 10}, {0, 10}}, 1, 0, 0, 0},         // 23 "f4"
    {{{0, 4}, {0, 5.5}, {1, 4}}, 0, 0, 0, 0},         // 24 "g1"
    {{{1.5, 3}, {2, 5.5}, {1, 3}}, 0, 0, 0, 0},       // 25 "g2"
    {{{0, 10}, {0, 5}, {0, 10}}, 1, 0, 0, 0},         // 26 "g3"
    {{{0, 10}, {2, 5}, {0, 10}}, 2, 0, 0, 0},         // 27 "g4"
    {{{1, 3}, {1, 5.5}, {1, 3}}, 0, 0, 0, 0},         // 28 "h1"
    {{{1, 8}, {1, 7}, {1, 30}}, 0, 0, 0, 0},          // 29 "h2"
    {{{1, 8}, {1, 16}, {1, 30}}, 0, 0, 0, 0},         // 30 "h3"
};

// Gives kinds without a row zero limits and zero classes, so KindRow can return a reference in
// every case.
const AttachmentKindRow kDefaultRow = {{{0, 0}, {0, 0}, {0, 0}}, 0, 0, 0, 0};

// Kinds are numbered in fours per letter: 4 * letter + digit - 1 with a = 0, so "f1" is 4 * 5 + 1
// - 1 = 20. The last letter stops at "h3", 30.
constexpr AttachmentType kDeformableKind = 20;  // "f1"

// Allocates with new and passes ownership on. A further kind needs a case here, a table row and
// wider range tests in KindRow and CreateAttachment; otherwise it falls to the default.
AttachmentObject* NewOfKind(AttachmentType kind) {
  switch (kind) {
    case 0:
      return new AttachmentA1;
    case 1:
      return new AttachmentA2;
    case 2:
      return new AttachmentA3;
    case 3:
      return new AttachmentA4;
    case 4:
      return new AttachmentB1;
    case 5:
      return new AttachmentB2;
    case 6:
      return new AttachmentB3;
    case 7:
      return new AttachmentB4;
    case 8:
      return new AttachmentC1;
    case 9:
      return new AttachmentC2;
    case 10:
      return new AttachmentC3;
    case 11:
      return new AttachmentC4;
    case 12:
      return new AttachmentD1;
    case 13:
      return new AttachmentD2;
    case 14:
      return new AttachmentD3;
    case 15:
      return new AttachmentD4;
    case 16:
      return new AttachmentE1;
    case 17:
      return new AttachmentE2;
    case 18:
      return new AttachmentE3;
    case 19:
      return new AttachmentE4;
    case 20:
      return new AttachmentF1;
    case 21:
      return new AttachmentF2;
    case 22:
      return new AttachmentF3;
    case 23:
      return new AttachmentF4;
    case 24:
      return new AttachmentG1;
    case 25:
      return new AttachmentG2;
    case 26:
      return new AttachmentG3;
    case 27:
      return new AttachmentG4;
    case 28:
      return new AttachmentH1;
    case 29:
      return new AttachmentH2;
    case 30:
      return new AttachmentH3;
    // The -1 that CreateAttachment passes for an unknown kind arrives here.
    default:
      return new AttachmentOLD;
  }
}

}  // namespace

// The range test keeps a negative or too large kind from indexing outside the array. The reference
// is to static data, so it stays valid after the call.
const AttachmentKindRow& AttachmentFactory::KindRow(AttachmentType kind) {
  return kind >= 0 && kind <= 30 ? kKindRows[kind] : kDefaultRow;
}

AttachmentObject* AttachmentFactory::CreateAttachment(AttachmentType kind, AttachmentObject* target) {
  const bool known = kind >= 0 && kind <= 30;
  // The target is optional: with null there is nothing to fill and just the new object is made.
  if (target) {
    const AttachmentKindRow& row = KindRow(kind);
    // Each axis passes its minimum before its maximum; for kind 16 the values are 2, 10, 1.5, 15,
    // 1, 3.
    target->SetSizeLimits(row.pairs[0][0], row.pairs[0][1], row.pairs[1][0], row.pairs[1][1], row.pairs[2][0],
                          row.pairs[2][1]);
    target->SetColor(row.color);
    target->SetSide(row.side);
    target->SetRotationRule(row.rotationRule);
    target->SetToothRestriction(row.toothRestriction);
    // An unknown kind is stored as -1, not as passed: 40 becomes -1.
    target->SetAttachmentType(known ? kind : -1);
    // LoadDeformPoints reads points for a deformable attachment only, so this flag opens the way
    // to the fit in DeformToTooth. Filling with another kind leaves the flag as it was.
    if (kind == kDeformableKind) target->SetDeformable(true);
  }
  return NewOfKind(known ? kind : -1);
}
