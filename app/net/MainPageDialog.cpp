#include "net/MainPageDialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "MainWindow.h"
#include "SessionStore.h"
#include "WorkbenchLog.h"
#include "net/NetworkRequestFrame.h"

MainPageDialog::MainPageDialog(QWidget* parent)
    : QDialog(parent), m_txtHello(new QLabel(this)), m_mainWindow(new MainWindow(nullptr)) {
  if (objectName().isEmpty()) setObjectName("MainPageDialog");
  resize(724, 418);
  m_txtHello->setObjectName("txtHello");
  m_txtHello->setStyleSheet("color:#2C3941;font-size:28px;");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(80, 40, 80, 40);
  layout->addWidget(m_txtHello, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addStretch();
  m_mainWindow->hide();
  qCDebug(lcPlaceholder) << "MainPageDialog: home page built with the greeting only";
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
