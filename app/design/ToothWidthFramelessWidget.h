#pragma once

#include "widgets/FramelessWidget.h"

class SubTitleBarWidget;
class ToothWidthWidget;

// The tooth-width window: the crown width of every tooth position.
class ToothWidthFramelessWidget : public FramelessWidget {
  Q_OBJECT

 public:
  explicit ToothWidthFramelessWidget(QWidget* parent = nullptr);

  void UpdateToothWidth();
  ToothWidthWidget* Content() const { return m_content; }

 private:
  SubTitleBarWidget* m_titleBar = nullptr;
  ToothWidthWidget* m_content = nullptr;
};
