#pragma once

#include "widgets/FramelessWidget.h"

class BoltonWidget;
class SubTitleBarWidget;

// The Bolton window: crown-width sums, the two lower/upper ratios and the
// crowding of each jaw.
class BoltonFramelessWidget : public FramelessWidget {
  Q_OBJECT

 public:
  explicit BoltonFramelessWidget(QWidget* parent = nullptr);

  void UpdateBoltonInfo();
  BoltonWidget* Content() const { return m_content; }

 private:
  SubTitleBarWidget* m_titleBar = nullptr;
  BoltonWidget* m_content = nullptr;
};
