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

void AttachmentsMolarDistalization::SetAttachmentRules() {
  Add(2, A2, 1);
  Add(4, A2, 0);
  Add(5, A2, 0);
  Add(6, A2, 3);
  Add(6, E1, 2);
  Add(7, B1, 0);
  Add(10, B1, 0);
  Add(11, A2, 3);
  Add(11, E2, 2);
  Add(12, A2, 0);
  Add(13, A2, 0);
  Add(15, A2, 2);
  Add(19, A1, 3);
  Add(19, F1, 1);
  Add(21, A1, 0);
  Add(22, A2, 0);
  Add(30, A1, 3);
  Add(30, F1, 1);
  Add(28, A1, 0);
  Add(27, A2, 0);
}

void AttachmentsPremoloarExtraction::SetAttachmentRules() {
  Add(2, A2, 1);
  Add(3, A2, 0);
  Add(4, A2, 0);
  Add(6, A2, 0);
  Add(7, G3, 5);
  Add(8, G3, 5);
  Add(9, G3, 5);
  Add(10, G3, 5);
  Add(11, A2, 0);
  Add(13, A2, 0);
  Add(14, A2, 0);
  Add(15, A2, 2);
  Add(18, A2, 1);
  Add(19, A2, 1);
  Add(20, A2, 0);
  Add(22, A2, 0);
  Add(23, G3, 5);
  Add(24, G3, 5);
  Add(25, G3, 5);
  Add(26, G3, 5);
  Add(31, A2, 1);
  Add(30, A2, 1);
  Add(29, A2, 0);
  Add(27, A2, 0);
}

void AutoAttachmentsOpenArch::SetAttachmentRules() {
  Add(3, A2, 1);
  Add(4, C3, 0);
  Add(5, C3, 0);
  Add(6, A2, 0);
  Add(7, D3, 4);
  Add(8, D3, 4);
  Add(9, D3, 4);
  Add(10, D3, 4);
  Add(11, A2, 0);
  Add(12, C3, 0);
  Add(13, C3, 0);
  Add(14, A2, 1);
  Add(19, A2, 1);
  Add(20, C4, 0);
  Add(21, C4, 0);
  Add(22, A2, 0);
  Add(23, H1, 4);
  Add(24, H1, 4);
  Add(30, A2, 1);
  Add(29, C4, 0);
  Add(28, C4, 0);
  Add(27, A2, 0);
  Add(26, H1, 4);
  Add(25, H1, 4);
}

void AutoAttachmentsDeepOverbite::SetAttachmentRules() {
  Add(3, A1, 1);
  Add(5, A1, 0);
  Add(6, A2, 0);
  Add(7, F3, 6);
  Add(8, F3, 6);
  Add(9, F3, 6);
  Add(10, F3, 6);
  Add(11, A2, 0);
  Add(12, A1, 0);
  Add(14, A1, 1);
  Add(19, A1, 1);
  Add(21, A1, 0);
  Add(22, A2, 0);
  Add(27, A2, 0);
  Add(28, A1, 0);
  Add(30, A1, 1);
}

void AutoAttachmentsGap::SetAttachmentRules() {
  Add(3, A1, 0);
  Add(5, A2, 0);
  Add(6, A2, 0);
  Add(8, A2, 0);
  Add(9, A2, 0);
  Add(11, A2, 0);
  Add(12, A2, 0);
  Add(14, A1, 1);
  Add(19, A1, 1);
  Add(21, A2, 0);
  Add(22, A2, 0);
  Add(27, A2, 0);
  Add(28, A2, 0);
  Add(30, A1, 1);
}

void AutoAttachmentsExpandDentalArch::SetAttachmentRules() {
  Add(3, A1, 1);
  Add(4, C3, 0);
  Add(5, C3, 0);
  Add(6, A2, 0);
  Add(11, A2, 0);
  Add(12, C3, 0);
  Add(13, C3, 0);
  Add(14, A1, 1);
  Add(19, A1, 1);
  Add(20, C4, 0);
  Add(21, C4, 0);
  Add(22, A2, 0);
  Add(27, A2, 0);
  Add(28, C4, 0);
  Add(29, C4, 0);
  Add(30, A1, 1);
}

void AutoAttachmentsSimple::SetAttachmentRules() {
  Add(3, A2, 1);
  Add(5, A2, 0);
  Add(6, A2, 0);
  Add(11, A2, 0);
  Add(12, A2, 0);
  Add(14, A2, 1);
  Add(19, A1, 1);
  Add(21, A1, 0);
  Add(22, A2, 0);
  Add(27, A2, 0);
  Add(28, A1, 0);
  Add(30, A1, 1);
}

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
      return nullptr;
  }
  rules->SetAttachmentRules();
  return rules;
}
