#pragma once

#include "core/MouthObject.h"
#include "widgets/FramelessWidget.h"

class ExtractToothWidget;
class SubTitleBarWidget;

// The floating "extract tooth" window around the extraction chart; its close
// button switches the extraction tool (action 12) off.
class ExtractFramelessWidget : public FramelessWidget {
  Q_OBJECT

 public:
  explicit ExtractFramelessWidget(QWidget* parent = nullptr);

  void UpdateToothStates(TeethInfoForPullout& states);
  ExtractToothWidget* Chart() const { return m_chart; }
  SubTitleBarWidget* TitleBar() const { return m_titleBar; }

 private:
  ExtractToothWidget* m_chart;
  SubTitleBarWidget* m_titleBar;
};
