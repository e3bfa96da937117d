/*
 * Sets up a decimal input entirely in its constructor, with a wide range and a style sheet.
 */
#include "widgets/DoubleSpinBox.h"

DoubleSpinBox::DoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
  // The style sheet's selectors use this name, so changing it alone would lose the look.
  setObjectName("DoubleSpinBox");
  // Qt's default range would stop at 0 and 99.99.
  setRange(-100000, 100000);
  setStyleSheet(
      "QDoubleSpinBox#DoubleSpinBox{background:rgba(0, 0, 0, 18); border:none; font-size:13px; color:#FFFFFF;"
      "min-width:85px; max-width:85px; min-height:30px; padding-left:6px; border-radius:4px;}"
      "QDoubleSpinBox#DoubleSpinBox::up-button, QDoubleSpinBox#DoubleSpinBox::down-button"
      "{background:transparent; border:none;}"
      "QDoubleSpinBox#DoubleSpinBox::up-arrow{image:url(:/images/imageUpArrow.svg); width:12px; height:8px;}"
      "QDoubleSpinBox#DoubleSpinBox::down-arrow{image:url(:/images/imageDownArrow.svg); width:12px; height:8px;}");
}
