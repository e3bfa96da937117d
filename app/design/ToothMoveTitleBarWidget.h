#pragma once

#include "widgets/TitleBarWidget.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

// Title bar of the floating tooth-move window: the title and a close button.
class ToothMoveTitleBarWidget : public TitleBarWidget {
  Q_OBJECT

 public:
  ToothMoveTitleBarWidget(TitleBarStyle style, QWidget* parent);

 private:
  QHBoxLayout* m_layout;
  QLabel* m_title;
  QPushButton* m_close;
};
