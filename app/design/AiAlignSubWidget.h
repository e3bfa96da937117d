#pragma once

// The five sub-panels of AI alignment, carried unchanged by the panels' open,
// hide and complete signals.
enum AI_ALIGN_SUB_WIDGET : int {
  AI_ALIGN_ARCH_PARAMETERS = 0,
  AI_ALIGN_IPR_AND_GAP_POLICY = 1,
  AI_ALIGN_CONTACT_VALUES = 2,
  AI_ALIGN_MIDLINE_ADJUSTMENT = 3,
  AI_ALIGN_OVERBITE_OVERJET = 4,
};
