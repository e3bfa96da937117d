/*
 * Lays out the user tab of the settings dialog and turns its buttons into signals. The constructor
 * builds an avatar column and an account column, writes the Chinese texts and then calls Refresh,
 * which overwrites them in English mode and loads name and avatar from SessionStore. Clicks leave
 * as signals, and no account data is changed here. After the account data changes, Refresh has to
 * run again, because the labels hold copies.
 */
#include "net/UserSettingWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "SessionStore.h"
#include "net/SettingsUi.h"

namespace {

// Rules select widgets by object name, so a name given in the constructor must match its "#"
// selector or the widget falls back to default looks.
const char kPageStyle[] =
    "QLabel#labUserNameTitle,QLabel#labPasswordTitle,QLabel#labAccountStatus{font-size:20px;font-weight:400;"
    "color:#1D1D1D;}"
    "QLabel#labUserName{font-size:16px;color:#141414;}"
    "QPushButton#btnModify{border:none;background:transparent;font-size:16px;color:#848484;}"
    "QPushButton#btnModify:hover,QPushButton#btnModify:pressed{color:#7F7F7F;}"
    "QPushButton#btnModifyUserName,QPushButton#btnModifyPassword{border:none;background:transparent;"
    "font-size:15px;color:#0F76D4;text-align:left;}"
    "QPushButton#btnModifyUserName:hover,QPushButton#btnModifyPassword:hover,"
    "QPushButton#btnModifyUserName:pressed,QPushButton#btnModifyPassword:pressed{color:#0364D3;}"
    "QPushButton#btnLogout{border:none;background:transparent;font-size:15px;color:#D32029;text-align:left;}"
    "QFrame#lineRow{background-color:#DFDFDF;border:none;}";

}  // namespace

using settings_ui::FlatButton;
using settings_ui::NamedLabel;

UserSettingWidget::UserSettingWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("UserSettingWidgetClass");
  resize(760, 451);
  setStyleSheet(kPageStyle);
  const settings_ui::PageColumns page = settings_ui::TwoColumnPage(this);
  QFrame* left = page.left;
  QVBoxLayout* leftColumn = page.leftColumn;
  leftColumn->setSpacing(12);
  m_imageUser = NamedLabel("imageUser", left);
  m_imageUser->setFixedSize(160, 160);
  m_btnModify = FlatButton("btnModify", left);
  leftColumn->addWidget(m_imageUser);
  leftColumn->addWidget(m_btnModify);
  leftColumn->addStretch();

  QFrame* right = page.right;
  QVBoxLayout* rightColumn = page.rightColumn;
  m_labUserNameTitle = NamedLabel("labUserNameTitle", right);
  m_labUserName = NamedLabel("labUserName", right);
  m_btnModifyUserName = FlatButton("btnModifyUserName", right);
  m_btnModifyUserName->setMaximumWidth(75);
  m_labPasswordTitle = NamedLabel("labPasswordTitle", right);
  m_btnModifyPassword = FlatButton("btnModifyPassword", right);
  m_btnModifyPassword->setMaximumWidth(60);
  QFrame* line = settings_ui::DividerLine(right);
  m_labAccountStatus = NamedLabel("labAccountStatus", right);
  m_btnLogout = FlatButton("btnLogout", right);
  m_btnLogout->setMaximumWidth(60);
  rightColumn->addWidget(m_labUserNameTitle);
  auto* nameRow = new QHBoxLayout();
  nameRow->setSpacing(12);
  nameRow->addWidget(m_labUserName);
  nameRow->addWidget(m_btnModifyUserName);
  // Spare width goes to the right end, so the edit button stays 12 pixels behind the name.
  nameRow->addStretch();
  rightColumn->addLayout(nameRow);
  rightColumn->addSpacing(8);
  rightColumn->addWidget(m_labPasswordTitle);
  rightColumn->addWidget(m_btnModifyPassword);
  rightColumn->addSpacing(8);
  rightColumn->addWidget(line);
  rightColumn->addSpacing(8);
  rightColumn->addWidget(m_labAccountStatus);
  rightColumn->addWidget(m_btnLogout);
  rightColumn->addStretch();

  // The form's own texts are the Chinese ones.
  m_labUserNameTitle->setText(QString::fromUtf8("用户名"));
  m_labPasswordTitle->setText(QString::fromUtf8("密码"));
  m_labAccountStatus->setText(QString::fromUtf8("账号状态"));
  m_btnModify->setText(QString::fromUtf8("修改"));
  m_btnModifyUserName->setText(QString::fromUtf8("修改用户名"));
  m_btnModifyPassword->setText(QString::fromUtf8("修改密码"));
  m_btnLogout->setText(QString::fromUtf8("退出登录"));
  // Runs after the labels and buttons exist and the Chinese texts are set, because it writes into
  // those widgets and must have the last word in English mode.
  Refresh();

  connect(m_btnModify, &QPushButton::clicked, this, &UserSettingWidget::imageModifyClicked);
  // Reads the label at click time, so the signal carries the name last shown by Refresh.
  connect(m_btnModifyUserName, &QPushButton::clicked, this, [this] { emit userChangeClicked(m_labUserName->text()); });
  connect(m_btnModifyPassword, &QPushButton::clicked, this, [this] { emit passwordModifyClicked(QString()); });
  connect(m_btnLogout, &QPushButton::clicked, this, [this] {
    // The button is disabled before the signal goes out, so a second click within two seconds
    // sends no second logout request. With this as context, the timer's callback is dropped if the
    // page is destroyed first.
    m_btnLogout->setEnabled(false);
    QTimer::singleShot(2000, Qt::PreciseTimer, this, [this] { m_btnLogout->setEnabled(true); });
    emit logoutClicked();
  });
}

void UserSettingWidget::Refresh() {
  // Outside English mode the title and button texts are left as they are.
  if (settings_ui::IsEnglish()) {
    m_labUserNameTitle->setText(tr("user name"));
    m_labPasswordTitle->setText(tr("password"));
    m_labAccountStatus->setText(tr("account status"));
    m_btnModifyUserName->setText(tr("edit"));
    m_btnModifyPassword->setText(tr("edit"));
    m_btnModify->setText(tr("edit"));
    m_btnLogout->setText(tr("logout"));
  }
  const UserInfo user = SessionStore::GetInstance().GetUserInfo();
  m_labUserName->setText(user.userName);
  // 160 matches the fixed size of the avatar label.
  settings_ui::ShowAvatar(m_imageUser, user.userIcon, "imageUser", 160);
}
