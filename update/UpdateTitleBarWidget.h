#pragma once

#include "widgets/TitleBarWidget.h"

class QLabel;
class QPushButton;

namespace update {

// The update window's title bar: its title and a minimise button; the window
// has no close button.
class UpdateTitleBarWidget : public TitleBarWidget {
  Q_OBJECT

 public:
  explicit UpdateTitleBarWidget(QWidget* window);
  void SetTitleText(const QString& text);
  void SetTitleBold(bool bold);

 private:
  QLabel* m_title = nullptr;
  QPushButton* m_minimize = nullptr;
};

}  // namespace update
