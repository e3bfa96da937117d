#include "net/MainPageDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "IniSetting.h"
#include "MainWindow.h"
#include "cases/PatientListFramelessWindow.h"
#include "cases/PatientListWidget.h"
#include "SessionStore.h"
#include "WorkbenchLog.h"
#include "net/NetworkRequestFrame.h"

MainPageDialog::MainPageDialog(QWidget* parent)
    : QDialog(parent),
      m_txtHello(new QLabel(this)),
      m_btnPatientList(new QPushButton(this)),
      m_mainWindow(new MainWindow(nullptr)) {
  if (objectName().isEmpty()) setObjectName("MainPageDialog");
  resize(724, 418);
  m_txtHello->setObjectName("txtHello");
  m_txtHello->setStyleSheet("color:#2C3941;font-size:28px;");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(80, 40, 80, 40);
  layout->addWidget(m_txtHello, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addStretch();
  m_btnPatientList->setObjectName("btnPatientList");
  const int language = IniSetting::GetLanguage();
  m_btnPatientList->setText(language != -1 && language != 0 ? QString("patient list") : QString::fromUtf8("患者列表"));
  m_btnPatientList->setMinimumSize(200, 48);
  layout->addWidget(m_btnPatientList, 0, Qt::AlignLeft);
  connect(m_btnPatientList, &QPushButton::clicked, this, &MainPageDialog::openCaseListWidget);
  m_mainWindow->hide();
  connect(m_mainWindow, &MainWindow::triggerOnBackuptoCaselist, this, &MainPageDialog::ShowPatientList);
  qCDebug(lcPlaceholder) << "MainPageDialog: home page built with the greeting and the case-list button";
}

MainPageDialog::~MainPageDialog() { delete m_mainWindow; }

void MainPageDialog::onUserIconRefresh() {
  m_txtHello->setText(QString("hi Dr. %1").arg(SessionStore::GetInstance().GetUserInfo().userName));
}

void MainPageDialog::onUserLogout() {
  NetworkRequestFrame::ClearLoginToken();
  SessionStore& session = SessionStore::GetInstance();
  session.SetUserInfo(UserInfo());
  session.SetRoleId(QString());
  session.SetPermissions(QStringList());
  m_txtHello->clear();
  // The login window shows before this one closes, so closing the home
  // window never leaves the program without a visible window.
  emit triggerOnLogout();
  emit closeParent(true);
}

void MainPageDialog::homeBack() { emit openParent(); }

void MainPageDialog::openCaseListWidget() {
  ShowPatientList();
  emit closeParent(false);
}

void MainPageDialog::ShowPatientList() {
  m_patientList = std::make_shared<PatientListFramelessWindow>();
  connect(m_patientList.get(), &PatientListFramelessWindow::ShowHomePage, this, &MainPageDialog::homeBack);
  connect(m_patientList.get(), &PatientListFramelessWindow::openCaseByCaseID, this, &MainPageDialog::openCaseByCaseID);
  m_patientList->RestoreActiveTab();
  const QRect screen = QApplication::primaryScreen()->geometry();
  m_patientList->move((screen.width() - 1440) / 2, (screen.height() - 900) / 2);
  m_patientList->show();
}

void MainPageDialog::openCaseByCaseID(QString caseId) {
  // The same folder the download wrote; empty for an id that is not safe.
  const QString folder = IniSetting::GetCaseFolder(caseId);
  if (folder.isEmpty()) return;
  const QRect screen = QApplication::primaryScreen()->geometry();
  m_mainWindow->resize(1440, 900);
  m_mainWindow->move((screen.width() - 1440) / 2, (screen.height() - 900) / 2);
  m_mainWindow->EnterCaseDividing(folder);
  m_mainWindow->showMaximized();
}
