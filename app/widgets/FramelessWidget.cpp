/*
 * Hands the new widget to frame_, which does the layout and mask work.
 */
#include "widgets/FramelessWidget.h"

FramelessWidget::FramelessWidget(QWidget* parent) : QWidget(parent), frame_(this) {}
