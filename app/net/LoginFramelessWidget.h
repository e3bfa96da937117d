#pragma once

#include "widgets/FramelessWidget.h"

class QStackedWidget;

// The login window (480 x 650, radius 12) that start-up shows. For now it
// holds a title bar and an empty page; the login page and the password
// pages, and the window tree they build, come with the login screens.
class LoginFramelessWidget : public FramelessWidget {
 public:
  explicit LoginFramelessWidget(QWidget* parent = nullptr);

  // Content and title stacks back to their first page.
  void ShowLoginPage();
  void SetWindowVisible(bool visible);

 private:
  QStackedWidget* titleStack_;
  QStackedWidget* contentStack_;
};
