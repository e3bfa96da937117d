#pragma once

#include "widgets/FramelessWidget.h"

class MainPageDialog;
class MainPageTitleBar;

// The home window (1440 x 900): the home page under the title bar, hidden
// until a sign-in succeeds.
class MainPageFramelessWidget : public FramelessWidget {
  Q_OBJECT

 public:
  explicit MainPageFramelessWidget(QWidget* parent = nullptr);

  MainPageDialog* GetMainPageDialog() const { return m_mainPage; }

 public slots:
  void closeWidget(bool close);
  void closeWidget();
  // Clears the current case, then shows the window.
  void showWidget();

 protected:
  // Draws the style sheet's background picture.
  void paintEvent(QPaintEvent* event) override;

 private:
  MainPageTitleBar* m_titleBar;
  MainPageDialog* m_mainPage;
};
