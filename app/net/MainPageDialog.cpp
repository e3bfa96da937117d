/*
 * Builds the home page and moves the user between it and the program's other windows. The
 * constructor lays out the form, creates the buttons and the hidden workbench frame and wires the
 * signals; after that a click opens the settings, the case list or the case creation page. The
 * page does not hide its own window: it emits closeParent or openParent and the window holding it
 * acts on them. A case list is replaced rather than reused, and a replaced one waits in
 * m_retiredLists until no LocalWait is active and its page has no running work.
 */
#include "net/MainPageDialog.h"

#include <QApplication>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "IniSetting.h"
#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "SessionStore.h"
#include "SharedHelpers.h"
#include "cases/PatientListFramelessWindow.h"
#include "cases/PatientListWidget.h"
#include "cases/RapidCaseCreationWidget.h"
#include "net/MainPageButton.h"
#include "net/LocalWait.h"
#include "net/MainPageSettingButton.h"
#include "net/NetworkRequestFrame.h"
#include "net/PictureLoopDisplayWidget.h"
#include "net/SettingFramelessWidget.h"
#include "net/SettingsUi.h"
#include "net/UserSettingWidget.h"
#include "widgets/MessageBoxFramelessWidget.h"

namespace {

// Language values -1 and 0 both count as Chinese; every other value gets the English texts.
bool IsEnglish() {
  const int language = IniSetting::GetLanguage();
  return language != -1 && language != 0;
}

// The language is read at the time of the call, so a text set in the constructor keeps the
// language that was valid then.
QString ByLanguage(const char* english, const char* chinese) {
  return IsEnglish() ? QString(english) : QString::fromUtf8(chinese);
}

// Takes the size from the caller instead of the window, which may not have been laid out yet. A
// 1440 x 900 window on a 1920 x 1080 screen goes to (240, 90).
void MoveToScreenCentre(QWidget* window, int width, int height) {
  const QRect screen = QApplication::primaryScreen()->geometry();
  window->move((screen.width() - width) / 2, (screen.height() - height) / 2);
}

}  // namespace

// The order matters: BuildForm() creates the labels and frames filled here, SetupMainButtons()
// needs the three buttons to exist, and the connection to m_mainWindowFrame needs the frame that
// SetupMainButtons() creates.
MainPageDialog::MainPageDialog(QWidget* parent) : QDialog(parent), m_pictureView(new PictureLoopDisplayWidget()) {
  BuildForm();
  m_btnNewCase =
      new MainPageButton(ByLanguage("new patient", "新建病例"),
                         ByLanguage("Create case and new design", "快速新建病例开始设计"), ":/images/btnNewCase.svg");
  m_btnNewCase->setObjectName("btnNewCase");
  m_btnPatientList = new MainPageButton(ByLanguage("patient list", "患者列表"),
                                        ByLanguage("Manage your patients and orders", "管理与查询病例设计详细"),
                                        ":/images/btnPatientList.svg");
  m_btnPatientList->setObjectName("btnPatientList");
  m_btnSetting = new MainPageSettingButton(ByLanguage("setting", "设置"),
                                           ByLanguage("Language and storage...", "语言，文件存储设计等..."),
                                           ":/images/btnSetting.svg");
  m_btnSetting->setObjectName("btnSetting");
  m_txtStartDesign->setText(QString());
  m_txtStartDesign->setStyleSheet("color: black;font-size: 40px;");
  SessionStore::GetInstance().LoadCaseActionTable();
  SetupMainButtons();
  // An empty picture area looks broken: the banner of the language.
  m_pictureView->SetPixmapList(PictureLoopDisplayWidget::BannerForLanguage(IniSetting::GetLanguage()));
  connect(m_mainWindowFrame, &MainWindowFramelessWindow::returnPatientList, this, &MainPageDialog::ShowPatientList);
  // While a wait is active ReleaseRetiredLists() returns at once, so the end of the last wait has
  // to call it again.
  connect(LocalWait::Instance(), &LocalWait::allEnded, this, &MainPageDialog::ReleaseRetiredLists);
}

// These windows were created without a parent, so nothing else deletes them with the page. A
// retired window that is already gone reads as null through its QPointer, and deleting null does
// nothing.
MainPageDialog::~MainPageDialog() {
  delete m_patientList;
  for (const QPointer<PatientListFramelessWindow>& window : m_retiredLists) delete window.data();
  delete m_mainWindowFrame;
}

MainWindow* MainPageDialog::GetMainWindow() const { return m_mainWindowFrame->GetMainWindow(); }

// Creates only the empty structure: the greeting, the button frame and the logo in the left
// column, the picture frame on the right. SetupMainButtons() puts the buttons, the logo picture
// and the banner into it.
void MainPageDialog::BuildForm() {
  if (objectName().isEmpty()) setObjectName("MainPageDialog");
  resize(724, 418);
  setWindowTitle("Dialog");
  setStyleSheet(QString());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(80, 0, 80, 80);
  row->setSpacing(0);

  auto* column = new QFrame(this);
  column->setObjectName("frame_4");
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  auto* user = new QFrame(column);
  user->setObjectName("frame");
  auto* userLayout = new QVBoxLayout(user);
  userLayout->setSpacing(16);
  userLayout->setContentsMargins(0, 0, userLayout->contentsMargins().right(), 0);
  m_imageUser = new QLabel(user);
  m_imageUser->setObjectName("imageUser");
  m_imageUser->setFixedSize(100, 100);
  m_imageUser->setStyleSheet("border-image: url(:/images/patientLogo.png);");
  m_txtWelcome = new QLabel(user);
  m_txtWelcome->setObjectName("txtWelcome");
  m_txtWelcome->setStyleSheet("font-size:20px;color:rgba(0, 0, 0, 0.87);");
  m_txtStartDesign = new QLabel(user);
  m_txtStartDesign->setObjectName("txtStartDesign");
  userLayout->addWidget(m_imageUser);
  userLayout->addWidget(m_txtWelcome);
  userLayout->addWidget(m_txtStartDesign);
  columnLayout->addWidget(user);
  columnLayout->addSpacing(32);
  m_buttonFrame = new QFrame(column);
  m_buttonFrame->setObjectName("buttonFrame");
  columnLayout->addWidget(m_buttonFrame);
  columnLayout->addSpacerItem(new QSpacerItem(20, 242, QSizePolicy::Minimum, QSizePolicy::Expanding));
  auto* logo = new QFrame(column);
  logo->setObjectName("frame_2");
  auto* logoLayout = new QVBoxLayout(logo);
  logoLayout->setSpacing(8);
  logoLayout->setContentsMargins(0, 0, 0, 0);
  m_imageLogo = new QLabel(logo);
  m_imageLogo->setObjectName("imageLogo");
  logoLayout->addWidget(m_imageLogo);
  columnLayout->addWidget(logo);

  row->addWidget(column);
  row->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_pictureFrame = new QFrame(this);
  m_pictureFrame->setObjectName("pictureFrame");
  m_pictureFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  m_pictureFrame->setFrameShape(QFrame::Box);
  m_pictureFrame->setFrameShadow(QFrame::Plain);
  // The banner takes the width the gap does not need.
  row->addWidget(m_pictureFrame, 1);
}

// The buttons and the picture view were created without a parent; adding them to the layouts of
// m_buttonFrame and m_pictureFrame makes those frames their owners.
void MainPageDialog::SetupMainButtons() {
  auto* layout = new QVBoxLayout();
  layout->setContentsMargins(0, 15, 0, 0);
  layout->setSpacing(32);
  // The empty qOverload picks the slot without an id, which means a new case; the case list
  // connects to the overload that takes an id.
  connect(m_btnNewCase, &MainPageButton::clicked, this, qOverload<>(&MainPageDialog::openCreateCaseWidget));
  connect(m_btnPatientList, &MainPageButton::clicked, this, &MainPageDialog::openCaseListWidget);
  connect(m_btnSetting, &MainPageButton::clicked, this, &MainPageDialog::openSettingWidget);
  layout->addWidget(m_btnNewCase);
  layout->addWidget(m_btnPatientList);
  layout->addWidget(m_btnSetting);
  m_buttonFrame->setLayout(layout);
  m_imageLogo->setPixmap(
      QPixmap(":/images/mainPageLogo.png").scaled(224, 57, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  auto* pictureLayout = new QVBoxLayout(m_pictureFrame);
  pictureLayout->setContentsMargins(0, 0, 0, 0);
  pictureLayout->setSpacing(0);
  pictureLayout->addWidget(m_pictureView);
  // Created once and kept for the life of the page, because every new case list connects to it.
  m_mainWindowFrame = new MainWindowFramelessWindow(nullptr);
  m_mainWindowFrame->hide();
}

void MainPageDialog::SetMainButtonsEnabled(bool enabled) {
  m_btnNewCase->setEnabled(enabled);
  m_btnPatientList->setEnabled(enabled);
  m_btnSetting->setEnabled(enabled);
}

void MainPageDialog::LockMainButtons() {
  SetMainButtonsEnabled(false);
  // With this as the context object the call is dropped if the page is destroyed within the 2
  // seconds.
  QTimer::singleShot(2000, Qt::PreciseTimer, this, [this] { SetMainButtonsEnabled(true); });
}

// Reads name and picture from SessionStore, so the user info must be stored there before this slot
// runs.
void MainPageDialog::onUserIconRefresh() {
  const UserInfo user = SessionStore::GetInstance().GetUserInfo();
  m_txtWelcome->setText(QString("hi Dr. %1").arg(user.userName));
  SetAvatar(m_imageUser, user.userIcon, "imageUser");
}

void MainPageDialog::SetAvatar(QLabel* label, const QString& url, const QString& objectName) {
  settings_ui::ShowAvatar(label, url, objectName, 100);
}

void MainPageDialog::onUserLogout() {
  NetworkRequestFrame::ClearLoginToken();
  SessionStore& session = SessionStore::GetInstance();
  session.SetUserInfo(UserInfo());
  session.SetRoleId(QString());
  session.SetPermissions(QStringList());
  m_txtWelcome->clear();
  // The login window shows before this one closes, so closing the home
  // window never leaves the program without a visible window.
  emit triggerOnLogout();
  // True makes the home window really close; the other slots send false, which only hides it.
  emit closeParent(true);
}

// The buttons rest against a double click while the window they opened
// comes up; once the user is back home that window has gone, and a click on
// them must open it again.
void MainPageDialog::homeBack() {
  SetMainButtonsEnabled(true);
  emit openParent();
}

void MainPageDialog::openCaseListWidget() {
  // Opening the list can wait for its first load, so the buttons go off before it and the 2000 ms
  // start only after it has returned. LockMainButtons() would start counting at the click and
  // could enable them during the load.
  SetMainButtonsEnabled(false);
  ShowPatientList();
  QTimer::singleShot(2000, Qt::PreciseTimer, this, [this] { SetMainButtonsEnabled(true); });
  // Sent after the list was opened, so that the home window does not disappear first.
  emit closeParent(false);
}

void MainPageDialog::ShowPatientList() {
  // The member is set to null before the old window is retired, so code that runs in between does
  // not find the outgoing window in it.
  if (m_patientList) RetirePatientList(std::exchange(m_patientList, nullptr));
  m_patientList = new PatientListFramelessWindow();
  // All connections are made before RestoreActiveTab(), because signals may already arrive while
  // that call waits. RetirePatientList() cuts those that lead to this page and to
  // m_mainWindowFrame; a connection to another receiver would need its own disconnect there.
  connect(m_patientList, &PatientListFramelessWindow::ShowHomePage, this, &MainPageDialog::homeBack);
  connect(m_patientList, &PatientListFramelessWindow::openCaseByCaseID, this, &MainPageDialog::openCaseByCaseID);
  PatientListWidget* list = m_patientList->GetPatientListWidget();
  connect(list, qOverload<QString>(&PatientListWidget::triggerOpenCreateCaseWidget), this,
          qOverload<QString>(&MainPageDialog::openCreateCaseWidget));
  connect(list, &PatientListWidget::triggerOnOpenRestartCaseWidget, this, &MainPageDialog::onOpenRestartCaseWidget);
  connect(list, &PatientListWidget::triggerOpenSubWidget, m_mainWindowFrame,
          &MainWindowFramelessWindow::onSubWidgetActive);
  // Queued, so the release runs from the event loop and not inside the page's own emit.
  connect(list, &PatientListWidget::syncEnded, this, &MainPageDialog::ReleaseRetiredLists, Qt::QueuedConnection);
  // The window may be replaced while its first load waits: keep it by a guard.
  const QPointer<PatientListFramelessWindow> window = m_patientList;
  window->RestoreActiveTab();
  // If ShowPatientList() ran again during the wait, m_patientList holds the newer window, and the
  // guard holds the old one or null if that was deleted. Both differ from the member, so the old
  // window is neither moved nor shown.
  if (window != m_patientList) return;  // replaced meanwhile
  MoveToScreenCentre(window, 1440, 900);
  window->show();
}

// Deleting the window at once could pull it from under its own call that
// waits below on the stack: it is hidden, cut off from the home page, and
// released when nothing of it runs any more.
void MainPageDialog::RetirePatientList(PatientListFramelessWindow* window) {
  window->hide();
  disconnect(window, nullptr, this, nullptr);
  PatientListWidget* page = window->GetPatientListWidget();
  // The page is a sender of its own: disconnecting the window does not touch the page's signals.
  disconnect(page, nullptr, this, nullptr);
  disconnect(page, nullptr, m_mainWindowFrame, nullptr);
  // This must follow the disconnect above, which removed the same connection, and come before
  // Retire(), so that a sync ending from here on is noticed.
  connect(page, &PatientListWidget::syncEnded, this, &MainPageDialog::ReleaseRetiredLists, Qt::QueuedConnection);
  page->Retire();
  m_retiredLists.append(window);
  // Releases the window right away if it is already idle; otherwise syncEnded or allEnded brings
  // the next attempt.
  ReleaseRetiredLists();
}

// Runs after a retirement, at the end of a page's sync and when all waits have ended. Each run
// releases what is idle and leaves the rest for a later one.
void MainPageDialog::ReleaseRetiredLists() {
  if (LocalWait::Active()) return;
  // Goes backwards because removeAt() shifts the entries behind it. With a busy, an idle and an
  // already deleted window, index 2 is just removed, index 1 is removed and posted for deletion,
  // and index 0 stays.
  for (int i = m_retiredLists.size() - 1; i >= 0; --i) {
    PatientListFramelessWindow* window = m_retiredLists[i];
    if (window && window->GetPatientListWidget()->HasRunningWork()) continue;
    m_retiredLists.removeAt(i);
    // Posted from here, the deletion runs when this event's own loop goes on:
    // below every frame that called into the window.
    if (window) window->deleteLater();
  }
}

// Each opening gets a fresh page with its own connections. Assigning the new one drops this
// object's reference to the previous page, which is destroyed if no other shared_ptr holds it.
void MainPageDialog::NewCreateCaseWidget() {
  m_createCase = std::make_shared<RapidCaseCreationWidget>();
  connect(m_createCase.get(), &RapidCaseCreationWidget::ShowHomePage, this, &MainPageDialog::homeBack);
  connect(m_createCase.get(), &RapidCaseCreationWidget::ShowPatientList, this, &MainPageDialog::ShowPatientList);
}

void MainPageDialog::openCreateCaseWidget() { openCreateCaseWidget(QString()); }

// An empty id starts a new case and needs the newCaseBtn permission; a filled id loads that case
// and must pass IsValidCaseId(). On both early returns closeParent is not sent, so the home window
// stays as it is.
void MainPageDialog::openCreateCaseWidget(QString updateCaseId) {
  // Comes first so that the early returns below need no code to enable the buttons again: the
  // timer does it.
  LockMainButtons();
  if (updateCaseId.isEmpty() && !SessionStore::GetInstance().HasPermission("newCaseBtn")) {
    MessageBoxFramelessWidget box;
    box.setFixedSize(420, 220);
    box.SetTitle(ByLanguage("warning", "警告"));
    box.SetTitleBold(true);
    box.SetContent(ByLanguage("No access", "您没有权限进行此操作"));
    box.SetCancelButtonVisible(false);
    box.exec();
    return;
  }
  // The list checked the id already; the page builds a URL from it.
  if (!updateCaseId.isEmpty() && !IsValidCaseId(updateCaseId)) return;
  NewCreateCaseWidget();
  m_createCase->LoadCreateCasePage(updateCaseId);
  m_createCase->show();
  emit closeParent(false);
}

// Works like opening a case for an update, but loads the restart page and always needs a valid id.
void MainPageDialog::onOpenRestartCaseWidget(QString restartCaseId) {
  if (!IsValidCaseId(restartCaseId)) return;
  NewCreateCaseWidget();
  m_createCase->LoadRestartCasePage(restartCaseId);
  m_createCase->show();
  emit closeParent(false);
}

void MainPageDialog::openSettingWidget() {
  m_btnSetting->setEnabled(false);
  // Started before exec(), which blocks until the dialog ends; the timer fires in the dialog's own
  // event loop. The home window is not hidden for the settings.
  QTimer::singleShot(2000, Qt::PreciseTimer, this, [this] { m_btnSetting->setEnabled(true); });
  m_setting = std::make_shared<SettingFramelessWidget>();
  // The cast is not checked at run time, so page 0 must stay the UserSettingWidget if the pages
  // are rearranged.
  auto* userPage = static_cast<UserSettingWidget*>(m_setting->GetPage(0));
  connect(userPage, &UserSettingWidget::logoutClicked, this, &MainPageDialog::onUserLogout);
  connect(m_setting.get(), &SettingFramelessWidget::triggerOnUserIconRefresh, this, &MainPageDialog::onUserIconRefresh);
  MoveToScreenCentre(m_setting.get(), 800, 550);
  m_setting->exec();
}

void MainPageDialog::openCaseByCaseID(QString caseId) {
  // The same folder the download wrote; empty for an id that is not safe.
  const QString folder = IniSetting::GetCaseFolder(caseId);
  if (folder.isEmpty()) {
    // The list that asked has closed: without a case the home page comes
    // back, or no window would be left.
    qWarning() << "home page: no case folder for the case to open; back to the home page";
    emit openParent();
    return;
  }
  m_mainWindowFrame->resize(1440, 900);
  MoveToScreenCentre(m_mainWindowFrame, 1440, 900);
  m_mainWindowFrame->EnterCaseDividing(folder);
  // Drops a pending maximise compensation before the maximised show.
  m_mainWindowFrame->showFullScreen();
  m_mainWindowFrame->showMaximized();
}
