#pragma once

#include <QString>

#include "cases/PatientListWidget.h"
#include "widgets/FramelessWindow.h"

class MainWindow;
class MainWindowTitleBar;

// The window the workbench sits in: a resizable frameless window, 1440 x 900,
// with the workbench's title bar. It relays the case-level signals between
// the title bar, the workbench and the home page that owns it. Closing it
// hides it; the home page shows the same frame for the next case.
class MainWindowFramelessWindow : public FramelessWindow {
  Q_OBJECT

 public:
  explicit MainWindowFramelessWindow(QWidget* parent = nullptr);

  MainWindow* GetMainWindow() const { return m_mainWindow; }
  MainWindowTitleBar* GetTitleBar() const { return m_titleBar; }
  void EnterCaseDividing(QString casePath);

 signals:
  void returnPatientList();

 public slots:
  void goBackHome();
  void showNormalWindow();
  void onSubWidgetActive(SubWidget subWidget);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MainWindow* m_mainWindow;
  MainWindowTitleBar* m_titleBar;
};
