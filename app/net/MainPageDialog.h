#pragma once

#include <QDialog>

class MainWindow;
class QLabel;

// The home page, as far as the sign-in needs it: the greeting, the logout
// and the hand-over signals of its window. It creates the workbench window
// (hidden), so the whole window tree exists once the login window is built.
class MainPageDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MainPageDialog(QWidget* parent = nullptr);
  ~MainPageDialog() override;

  MainWindow* GetMainWindow() const { return m_mainWindow; }

 signals:
  void closeParent(bool close);
  void openParent();
  void triggerOnLogout();

 public slots:
  // "hi Dr. %1" with the signed-in user's name.
  void onUserIconRefresh();
  // Forgets the session (token, user, role, permissions), hands back to the
  // login window and closes the home window.
  void onUserLogout();

 private:
  QLabel* m_txtHello;
  MainWindow* m_mainWindow;
};
