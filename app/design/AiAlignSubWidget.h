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

// Standard arch forms of the earlier arch-form layout, in button order; the
// block numbers its forms differently.
enum StandardArchType : int {
  OVAL_STANDARD_ARCH = 0,
  SQUARE_STANDARD_ARCH = 1,
  TAPERED_STANDARD_ARCH = 2,
};

// Gap policy of the personal arch in the earlier arch-form layout.
enum AIArchType : int {
  AI_ARCH_RESERVE_GAP = 0,
  AI_ARCH_CLOSE_GAP = 1,
};
