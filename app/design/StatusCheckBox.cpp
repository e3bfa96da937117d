/*
 * Replaces the check box's indicator with an off and an on image through style sheet rules,
 * leaving state and clicks to QCheckBox.
 */
#include "design/StatusCheckBox.h"

StatusCheckBox::StatusCheckBox(QWidget* parent) : QCheckBox(parent) {
  setStyleSheet(
      "QCheckBox{min-width:40px;max-width:50px;max-height:26px;}"
      "QCheckBox::indicator{width:50px;height:26px;}"
      "QCheckBox::indicator:unchecked{image:url(:/images/ico_cute_hat_checkbox_off.png);}"
      "QCheckBox::indicator:checked{image:url(:/images/ico_cute_hat_checkbox_on.png);}");
}
