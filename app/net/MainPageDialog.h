#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <memory>

class MainPageButton;
class MainPageSettingButton;
class MainWindow;
class MainWindowFramelessWindow;
class PatientListFramelessWindow;
class PictureLoopDisplayWidget;
class QFrame;
class QLabel;
class RapidCaseCreationWidget;
class SettingFramelessWidget;

// The home page a signed-in user sees first: greeting and avatar, the new
// case, case list and settings buttons, the logo and the banner. It opens the
// program's other windows and hides its own window around them. It creates
// the workbench window (hidden), so the whole window tree exists once the
// login window is built.
class MainPageDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MainPageDialog(QWidget* parent = nullptr);
  ~MainPageDialog() override;

  MainWindow* GetMainWindow() const;
  // The window the workbench sits in, which opens a case.
  MainWindowFramelessWindow* GetMainWindowFrame() const { return m_mainWindowFrame; }
  PatientListFramelessWindow* GetPatientListWindow() const { return m_patientList; }
  RapidCaseCreationWidget* GetCreateCaseWidget() const { return m_createCase.get(); }
  SettingFramelessWidget* GetSettingWidget() const { return m_setting.get(); }
  PictureLoopDisplayWidget* GetPictureView() const { return m_pictureView; }

  // The picture in the label's 100 px disc: the default one for an empty URL,
  // a failed download or bytes that are not a picture.
  static void SetAvatar(QLabel* label, const QString& url, const QString& objectName);

 signals:
  void closeParent(bool close);
  void openParent();
  void triggerOnLogout();

 public slots:
  void homeBack();
  // A new case list window on the tab, page and filter the list remembers.
  // The previous one is hidden and released once nothing of it runs: no
  // wait of a server call (which may be its own, below on the stack) and no
  // file sync of its page.
  void ShowPatientList();
  // The downloaded case in the workbench's frame, 1440 x 900 centred, then
  // maximised.
  void openCaseByCaseID(QString caseId);
  // "hi Dr. %1" and the avatar of the signed-in user.
  void onUserIconRefresh();
  // Forgets the session (token, user, role, permissions), closes the home
  // window and hands back to the login window.
  void onUserLogout();

 private slots:
  void openCreateCaseWidget(QString updateCaseId);
  void openCreateCaseWidget();
  void onOpenRestartCaseWidget(QString restartCaseId);
  void openCaseListWidget();
  void openSettingWidget();

 private:
  void BuildForm();
  void SetupMainButtons();
  void SetMainButtonsEnabled(bool enabled);
  // The three buttons come back after 2000 ms: the only guard against
  // opening one window twice with a double click.
  void LockMainButtons();
  void NewCreateCaseWidget();
  void RetirePatientList(PatientListFramelessWindow* window);
  void ReleaseRetiredLists();

  QLabel* m_imageUser = nullptr;
  QLabel* m_txtWelcome = nullptr;
  QLabel* m_txtStartDesign = nullptr;
  QFrame* m_buttonFrame = nullptr;
  QLabel* m_imageLogo = nullptr;
  QFrame* m_pictureFrame = nullptr;
  PictureLoopDisplayWidget* m_pictureView;
  std::shared_ptr<RapidCaseCreationWidget> m_createCase;
  PatientListFramelessWindow* m_patientList = nullptr;  // owned
  QList<QPointer<PatientListFramelessWindow>> m_retiredLists;
  MainWindowFramelessWindow* m_mainWindowFrame = nullptr;
  std::shared_ptr<SettingFramelessWidget> m_setting;
  MainPageButton* m_btnNewCase = nullptr;
  MainPageButton* m_btnPatientList = nullptr;
  MainPageSettingButton* m_btnSetting = nullptr;
};
