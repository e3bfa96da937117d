#pragma once

#include "widgets/ResizeableTitleBarWidget.h"

class MainWindowTitleBarCenterWidget;
class MineLabel;
class QLabel;

// The workbench's dark title bar: the logo that leads back to the case list,
// the (unclickable) " back" label, the breadcrumb of the preparation steps
// and the window buttons.
class MainWindowTitleBar : public ResizeableTitleBarWidget {
  Q_OBJECT

 public:
  explicit MainWindowTitleBar(QWidget* window);

  MainWindowTitleBarCenterWidget* GetCenterWidget() const { return m_center; }
  MineLabel* GetLogo() const { return m_logo; }
  QLabel* GetBackLabel() const { return m_back; }

 signals:
  // Relayed to the breadcrumb.
  void SeTextRowAndColumn(int row, int column);
  void returnHomePage();

 public slots:
  void goBackHome();

 private:
  MineLabel* m_logo;
  MainWindowTitleBarCenterWidget* m_center;
  QLabel* m_back = nullptr;
};
