#pragma once

// The five sub-panels of AI alignment, carried unchanged by the panels' open,
// hide and complete signals.
enum AI_ALIGN_SUB_WIDGET : int {
  DENTAL_ARCH_SETTING_WIDGET = 0,
  IPR_SETTING_WIDGET = 1,
  IPR_VALUE_WIDGET = 2,
  MIDDLE_LINE_ADJUST_WIDGET = 3,
  SET_POSITION_WIDGET = 4,
};

// Gap policy of the personal arch chosen in the gap popup.
enum AI_ARCHTYPE : int {
  RESERVE_GAP = 0,
  CLOSE_GAP = 1,
};
