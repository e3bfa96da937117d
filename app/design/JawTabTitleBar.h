#pragma once

#include "widgets/TitleBarWidget.h"

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QPushButton;

// A floating table's title bar: an upper and a lower jaw tab, exclusive, then
// minimise and close at the right.
class JawTabTitleBar : public TitleBarWidget {
  Q_OBJECT

 public:
  JawTabTitleBar(const QString& objectName, QWidget* window);

 protected:
  // Puts the two tabs in place and styles the bar; called once by the
  // subclass after it made its own tab buttons.
  void LayOutTabs(QAbstractButton* upper, QAbstractButton* lower, int styleKind);

 private:
  QHBoxLayout* m_layout = nullptr;
  QButtonGroup* m_group = nullptr;
  QPushButton* m_minimizeButton = nullptr;
  QPushButton* m_closeButton = nullptr;
};
