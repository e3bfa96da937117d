/*
 * Draws the check box as a toggle by replacing the indicator with one image for the off state and
 * one for on.
 */
#include "design/AiAlignCheckBox.h"

AiAlignCheckBox::AiAlignCheckBox(QWidget* parent) : QCheckBox(parent) {
  setStyleSheet(
      "QCheckBox{min-width:28px;max-width:44px;min-height:16px;max-height:22px;}"
      "QCheckBox::indicator{width:28px;height:16px;}"
      "QCheckBox::indicator:unchecked{image:url(:/images/ico_Ai_Align_checkbox_off.svg);}"
      "QCheckBox::indicator:checked{image:url(:/images/ico_Ai_Align_checkbox_on.svg);}");
}
