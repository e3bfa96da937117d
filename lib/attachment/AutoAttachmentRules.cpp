// The tables of the seven templates: (tooth 1-32, kind index, position type).
#include "attachment/AttachmentsMolarDistalization.h"
#include "attachment/AttachmentsPremoloarExtraction.h"
#include "attachment/AutoAttachmentFactory.h"
#include "attachment/AutoAttachmentsDeepOverbite.h"
#include "attachment/AutoAttachmentsExpandDentalArch.h"
#include "attachment/AutoAttachmentsGap.h"
#include "attachment/AutoAttachmentsOpenArch.h"
#include "attachment/AutoAttachmentsSimple.h"

namespace {

// Kind indices the tables use.
constexpr AttachmentType A1 = 0, A2 = 1, B1 = 4, C3 = 10, C4 = 11, D3 = 14, E1 = 16, E2 = 17, F1 = 20, F3 = 22, G3 = 26,
                         H1 = 28;

}  // namespace

// Teeth 6, 11, 19 and 30 appear twice with different kinds and position types, so the 20 entries
// cover 16 teeth. Code that uses the table cannot assume one entry per tooth.
void AttachmentsMolarDistalization::SetAttachmentRules() {
  static constexpr AutoAttachmentPaseInfo kRules[] = {{2, A2, 1},  {4, A2, 0},  {5, A2, 0},  {6, A2, 3},  {6, E1, 2},
                                                      {7, B1, 0},  {10, B1, 0}, {11, A2, 3}, {11, E2, 2}, {12, A2, 0},
                                                      {13, A2, 0}, {15, A2, 2}, {19, A1, 3}, {19, F1, 1}, {21, A1, 0},
                                                      {22, A2, 0}, {30, A1, 3}, {30, F1, 1}, {28, A1, 0}, {27, A2, 0}};
  Add(kRules);
}

// Teeth 5, 12, 21 and 28, the first premolars in universal numbering, have no entry. The eight
// incisors, 7-10 and 23-26, share G3 at position type 5.
void AttachmentsPremoloarExtraction::SetAttachmentRules() {
  static constexpr AutoAttachmentPaseInfo kRules[] = {
      {2, A2, 1},  {3, A2, 0},  {4, A2, 0},  {6, A2, 0},  {7, G3, 5},  {8, G3, 5},  {9, G3, 5},  {10, G3, 5},
      {11, A2, 0}, {13, A2, 0}, {14, A2, 0}, {15, A2, 2}, {18, A2, 1}, {19, A2, 1}, {20, A2, 0}, {22, A2, 0},
      {23, G3, 5}, {24, G3, 5}, {25, G3, 5}, {26, G3, 5}, {31, A2, 1}, {30, A2, 1}, {29, A2, 0}, {27, A2, 0}};
  Add(kRules);
}

// Upper and lower teeth differ in kind: premolars take C3 above and C4 below, incisors D3 above
// and H1 below. The canines and first molars use A2 in both jaws.
void AutoAttachmentsOpenArch::SetAttachmentRules() {
  static constexpr AutoAttachmentPaseInfo kRules[] = {
      {3, A2, 1},  {4, C3, 0},  {5, C3, 0},  {6, A2, 0},  {7, D3, 4},  {8, D3, 4},  {9, D3, 4},  {10, D3, 4},
      {11, A2, 0}, {12, C3, 0}, {13, C3, 0}, {14, A2, 1}, {19, A2, 1}, {20, C4, 0}, {21, C4, 0}, {22, A2, 0},
      {23, H1, 4}, {24, H1, 4}, {30, A2, 1}, {29, C4, 0}, {28, C4, 0}, {27, A2, 0}, {26, H1, 4}, {25, H1, 4}};
  Add(kRules);
}

// Of the incisors only the upper four, 7-10, have entries, with F3 at position type 6; the lower
// ones, 23-26, have none.
void AutoAttachmentsDeepOverbite::SetAttachmentRules() {
  static constexpr AutoAttachmentPaseInfo kRules[] = {
      {3, A1, 1},  {5, A1, 0},  {6, A2, 0},  {7, F3, 6},  {8, F3, 6},  {9, F3, 6},  {10, F3, 6}, {11, A2, 0},
      {12, A1, 0}, {14, A1, 1}, {19, A1, 1}, {21, A1, 0}, {22, A2, 0}, {27, A2, 0}, {28, A1, 0}, {30, A1, 1}};
  Add(kRules);
}

// Tooth 3 is placed at position type 0, whereas the other first molars, 14, 19 and 30, use 1. The
// upper central incisors 8 and 9 are the only incisors with an entry.
void AutoAttachmentsGap::SetAttachmentRules() {
  static constexpr AutoAttachmentPaseInfo kRules[] = {{3, A1, 0},  {5, A2, 0},  {6, A2, 0},  {8, A2, 0},  {9, A2, 0},
                                                      {11, A2, 0}, {12, A2, 0}, {14, A1, 1}, {19, A1, 1}, {21, A2, 0},
                                                      {22, A2, 0}, {27, A2, 0}, {28, A2, 0}, {30, A1, 1}};
  Add(kRules);
}

// Matches the open bite table for canines and premolars, but has no incisor entries and uses A1
// instead of A2 on the first molars.
void AutoAttachmentsExpandDentalArch::SetAttachmentRules() {
  static constexpr AutoAttachmentPaseInfo kRules[] = {
      {3, A1, 1},  {4, C3, 0},  {5, C3, 0},  {6, A2, 0},  {11, A2, 0}, {12, C3, 0}, {13, C3, 0}, {14, A1, 1},
      {19, A1, 1}, {20, C4, 0}, {21, C4, 0}, {22, A2, 0}, {27, A2, 0}, {28, C4, 0}, {29, C4, 0}, {30, A1, 1}};
  Add(kRules);
}

// Covers the canines, first premolars and first molars of both jaws. Upper teeth take A2; the
// lower ones take A1 except for canines 22 and 27, which take A2.
void AutoAttachmentsSimple::SetAttachmentRules() {
  static constexpr AutoAttachmentPaseInfo kRules[] = {{3, A2, 1},  {5, A2, 0},  {6, A2, 0},  {11, A2, 0},
                                                      {12, A2, 0}, {14, A2, 1}, {19, A1, 1}, {21, A1, 0},
                                                      {22, A2, 0}, {27, A2, 0}, {28, A1, 0}, {30, A1, 1}};
  Add(kRules);
}

// Creates a new object on each call. The virtual destructor of the base lets the caller delete it
// through the returned pointer.
AutoAttachmentSetting* AutoAttachmentFactory::CreateAutoAttachmentSetting(AutoAttachmentType type) {
  AutoAttachmentSetting* rules = nullptr;
  switch (type) {
    case AUTO_ATTACHMENT_MOLAR_DISTALIZATION:
      rules = new AttachmentsMolarDistalization;
      break;
    case AUTO_ATTACHMENT_PREMOLAR_EXTRACTION:
      rules = new AttachmentsPremoloarExtraction;
      break;
    case AUTO_ATTACHMENT_OPEN_BITE:
      rules = new AutoAttachmentsOpenArch;
      break;
    case AUTO_ATTACHMENT_DEEP_OVERBITE:
      rules = new AutoAttachmentsDeepOverbite;
      break;
    case AUTO_ATTACHMENT_GAP:
      rules = new AutoAttachmentsGap;
      break;
    case AUTO_ATTACHMENT_EXPAND_ARCH:
      rules = new AutoAttachmentsExpandDentalArch;
      break;
    case AUTO_ATTACHMENT_UNIVERSAL:
      rules = new AutoAttachmentsSimple;
      break;
    default:
      // Leaves before the virtual call below, which would otherwise go through a null pointer.
      return nullptr;
  }
  // Fills the table exactly once. Add appends, so a caller that ran SetAttachmentRules again would
  // get each entry twice, for example 24 instead of 12 for the universal template.
  rules->SetAttachmentRules();
  return rules;
}
