#pragma once

#include <QDialog>
#include <memory>

class MainWindow;
class PatientListFramelessWindow;
class QLabel;
class QPushButton;

// The home page, as far as the sign-in and the case list need it: the
// greeting, the logout, the case-list button and the hand-over signals of its
// window. It creates the workbench window (hidden), so the whole window tree
// exists once the login window is built.
class MainPageDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MainPageDialog(QWidget* parent = nullptr);
  ~MainPageDialog() override;

  MainWindow* GetMainWindow() const { return m_mainWindow; }
  PatientListFramelessWindow* GetPatientListWindow() const { return m_patientList.get(); }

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
  // Back from a window the page opened: the home window shows again.
  void homeBack();
  // A new case list window (the previous one is released), on the tab,
  // page and filter the list remembers.
  void ShowPatientList();
  // The downloaded case in the workbench, 1440 x 900 centred, then maximised.
  void openCaseByCaseID(QString caseId);

 private:
  void openCaseListWidget();

  QLabel* m_txtHello;
  QPushButton* m_btnPatientList;
  MainWindow* m_mainWindow;
  std::shared_ptr<PatientListFramelessWindow> m_patientList;
};
