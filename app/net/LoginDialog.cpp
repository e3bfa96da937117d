/*
 * Runs the sign-in: it builds the form in the stored language, then turns a click or the Return
 * key into a chain of server calls and hands over to the home window. Login checks the input and
 * the stored consent, fetches a token, gives it to NetworkRequestFrame, then loads the user and
 * the permissions into SessionStore; a failed step stops the chain and enables the form again. The
 * record in SqlModelCommon fills the fields at construction and is replaced or deleted as the
 * keep-password box says. A language switch restarts the program, because the texts are set once,
 * in the constructor.
 */
#include "net/LoginDialog.h"

#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "IniSetting.h"
#include "SessionStore.h"
#include "ProgramRestart.h"
#include "net/GenerateJson.h"
#include "net/LoginStyle.h"
#include "net/MainPageDialog.h"
#include "net/MainPageFramelessWidget.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "net/SqlModelCommon.h"
#include "widgets/MessageBoxFramelessWidget.h"

namespace {

const char kRadioStyle[] = "QRadioButton{color:black;font-size:16px;}QRadioButton::indicator{width:16px;height:20px;}";
const char kFieldStyle[] = "QLineEdit{color:black;font-size:20px;border:none;background:transparent;}";

// Both 0 and -1 select Chinese; another value, such as the 1 that switchToEnglish stores, selects
// English.
bool UsesChinese() {
  const int language = IniSetting::GetLanguage();
  return language == 0 || language == -1;
}

// The layout that receives the item owns it. The height is a preferred size, so a tight layout may
// shrink the gap.
QSpacerItem* Gap(int height) { return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Preferred); }

}  // namespace

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent), m_mainPage(new MainPageFramelessWidget(nullptr)) {
  if (objectName().isEmpty()) setObjectName("LoginDialog");
  BuildForm();
  ApplyTexts(UsesChinese());
  m_txtUserLogin->setStyleSheet("color: black;font-size: 40px;");
  m_txtAgree->setStyleSheet("color: black;font-size: 16px;");
  m_checkBox->setStyleSheet("color: black;");
  m_txtCopyright->hide();
  Connect();
}

// The home window has no Qt parent to delete it, so this dialog owns it; pointers handed out by
// GetMainPage end with the dialog.
LoginDialog::~LoginDialog() { delete m_mainPage; }

// Wraps an edit in a rounded white row behind a 24 px icon. The layout makes the frame the parent
// of both, and the caller's layout adopts the frame.
QFrame* LoginDialog::BuildField(const char* frameName, const char* imageName, const char* image, QLineEdit* edit) {
  auto* frame = new QFrame;
  frame->setObjectName(frameName);
  frame->setMinimumSize(316, 45);
  // The object name limits the rule to this frame: "frameUsername" gives
  // "QFrame#frameUsername{...}". Without it the white, rounded look would also reach the icon
  // label, which is a QFrame too.
  frame->setStyleSheet(QString("QFrame#%1{background-color:white;border-radius:8px;}").arg(frameName));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(10);
  auto* icon = new QLabel;
  icon->setObjectName(imageName);
  icon->setFixedSize(24, 24);
  icon->setStyleSheet(QString("image:url(%1);").arg(image));
  row->addWidget(icon);
  edit->setStyleSheet(kFieldStyle);
  row->addWidget(edit);
  return frame;
}

// Creates the widgets without a parent; they get one when their layout joins a layout that is
// installed on a widget. The order of the calls on column is the order from top to bottom.
void LoginDialog::BuildForm() {
  setWindowTitle("Molvra AI login");
  auto* page = new QHBoxLayout(this);
  page->setSpacing(0);
  page->setContentsMargins(80, 0, 40, 50);

  auto* frame = new QFrame;
  frame->setObjectName("frame");
  frame->setMaximumWidth(320);
  auto* column = new QVBoxLayout(frame);
  column->setSpacing(0);
  column->setContentsMargins(0, 0, 0, 0);

  m_imageLogo = new QLabel;
  m_imageLogo->setObjectName("imageLogo");
  m_imageLogo->setPixmap(QPixmap(":/images/logo.svg"));
  m_imageLogo->setStyleSheet("min-width:400px;min-height:65px;margin-left:-27px;");
  column->addWidget(m_imageLogo);
  column->addItem(Gap(10));
  m_txtUserLogin = new QLabel;
  m_txtUserLogin->setObjectName("txtUserLogin");
  column->addWidget(m_txtUserLogin);
  column->addItem(Gap(32));

  auto* language = new QHBoxLayout;
  language->setSpacing(10);
  language->setContentsMargins(0, 0, 0, 15);
  m_labelLanguage = new QLabel;
  m_labelLanguage->setObjectName("labelLanguage");
  m_labelLanguage->setStyleSheet("QLabel {   color: black;   font-size: 18px;   padding-left: 10px;}");
  m_radioChinese = new QRadioButton;
  m_radioChinese->setObjectName("radioChinese");
  m_radioEnglish = new QRadioButton;
  m_radioEnglish->setObjectName("radioEnglish");
  for (QRadioButton* radio : {m_radioChinese, m_radioEnglish}) radio->setStyleSheet(kRadioStyle);
  language->addWidget(m_labelLanguage);
  language->addWidget(m_radioChinese);
  language->addWidget(m_radioEnglish);
  language->addStretch();
  column->addLayout(language);

  m_lineEditUsername = new QLineEdit;
  m_lineEditUsername->setObjectName("lineEditUsername");
  column->addWidget(BuildField("frameUsername", "imageUsername", ":/images/username.svg", m_lineEditUsername));
  column->addItem(Gap(24));
  m_lineEditPassword = new QLineEdit;
  m_lineEditPassword->setObjectName("lineEditPassword");
  m_lineEditPassword->setEchoMode(QLineEdit::Password);
  column->addWidget(BuildField("framePassword", "imagePassword", ":/images/password.svg", m_lineEditPassword));

  m_checkBox = new QCheckBox;
  m_checkBox->setObjectName("checkBox");
  m_btnForgetPassword = new QPushButton;
  m_btnForgetPassword->setObjectName("btnForgetPassword");
  m_btnForgetPassword->setCursor(Qt::PointingHandCursor);
  // Both widgets must exist by now, since this call styles them and places them between the
  // password field and the sign-in button.
  BuildOptionRows(column, UsesChinese());
  column->addItem(Gap(24));

  m_btnSignIn = new QPushButton;
  m_btnSignIn->setObjectName("btnSignIn");
  m_btnSignIn->setMinimumSize(320, 45);
  m_btnSignIn->setCursor(Qt::PointingHandCursor);
  m_btnSignIn->setStyleSheet(
      "QPushButton{background-color:white;border-radius:8px;color:black;font-size:20px;}"
      "QPushButton:hover{background-color:#EEF3F6;}QPushButton:disabled{color:#8C8C8C;}");
  column->addWidget(m_btnSignIn);
  column->addItem(Gap(42));

  auto* agree = new QHBoxLayout;
  agree->setSpacing(4);
  m_chkAgree = new QCheckBox;
  m_chkAgree->setObjectName("chkAgree");
  m_chkAgree->setStyleSheet("font-size:15px;color:rgba(0, 0, 0, 0.67);");
  m_txtAgree = new QLabel;
  m_txtAgree->setObjectName("txtAgree");
  m_btnUserAgreement = new QPushButton;
  m_btnUserAgreement->setObjectName("btnUserAgreement");
  m_btnUserAgreement->setCursor(Qt::PointingHandCursor);
  m_btnUserAgreement->setStyleSheet("QPushButton{border:none;font-size:13px;color:rgb(53, 159, 255);}");
  agree->addWidget(m_chkAgree);
  agree->addWidget(m_txtAgree);
  agree->addWidget(m_btnUserAgreement);
  agree->addStretch();
  column->addLayout(agree);
  column->addStretch();

  page->addWidget(frame);
  page->addStretch();
  auto* right = new QFrame;
  right->setObjectName("frame_8");
  auto* rightColumn = new QVBoxLayout(right);
  rightColumn->setSpacing(8);
  rightColumn->setContentsMargins(0, 0, 0, 0);
  rightColumn->addStretch();
  m_imageCompany = new QLabel;
  m_imageCompany->setObjectName("imageCompany");
  m_imageCompany->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_txtCopyright = new QLabel("Copyright Molvra");
  m_txtCopyright->setObjectName("txtCopyright");
  rightColumn->addWidget(m_imageCompany);
  rightColumn->addWidget(m_txtCopyright);
  page->addWidget(right);

  const int stored = IniSetting::GetLanguage();
  // The radios share a parent and so exclude each other: checking English afterwards clears
  // Chinese. The slots of the radios and of the consent box are connected later, in Connect, so
  // restoring these states writes no setting back.
  m_radioChinese->setChecked(true);
  if (stored != -1 && stored != 0) m_radioEnglish->setChecked(true);
  m_chkAgree->setChecked(IniSetting::GetUseHistoryType() == 1);
}

// The keep-password and forgot-password rows differ by language: Chinese
// keeps both on one row.
void LoginDialog::BuildOptionRows(QVBoxLayout* column, bool chinese) {
  if (chinese) {
    column->addItem(Gap(24));
    auto* row = new QHBoxLayout;
    m_btnForgetPassword->setStyleSheet(
        "QPushButton{background-color:white;border-radius:8px;color:black;font-size:20px;padding:2px 10px;}");
    // Right-to-left puts the box on the right of its text, at the outer edge of the row.
    m_checkBox->setLayoutDirection(Qt::RightToLeft);
    row->addWidget(m_btnForgetPassword);
    row->addStretch();
    row->addWidget(m_checkBox);
    column->addLayout(row);
    return;
  }
  // English takes two rows, the box above the button; the stretch that comes first in each row
  // pushes its widget to the right.
  column->addItem(Gap(5));
  auto* boxFrame = new QFrame;
  boxFrame->setObjectName("frameCheckBox");
  auto* boxRow = new QHBoxLayout(boxFrame);
  boxRow->setContentsMargins(0, 0, 0, 0);
  m_checkBox->setStyleSheet("color:white;font-size:16px;padding-left:10px;");
  boxRow->addStretch();
  boxRow->addWidget(m_checkBox);
  column->addWidget(boxFrame);
  column->addItem(Gap(24));
  auto* row = new QHBoxLayout;
  m_btnForgetPassword->setMinimumHeight(32);
  m_btnForgetPassword->setStyleSheet(
      "QPushButton{background-color:white;border-radius:8px;color:black;font-size:18px;padding:2px 10px;}");
  row->addStretch();
  row->addWidget(m_btnForgetPassword);
  row->addSpacing(8);
  column->addLayout(row);
}

void LoginDialog::ApplyTexts(bool chinese) {
  m_txtUserLogin->setText(chinese ? QString::fromUtf8("       用户登录") : QString("       sign in"));
  // This label and the two radio texts are the same in both languages, so the switch can be read
  // whichever language is set.
  m_labelLanguage->setText(QString::fromUtf8("language语言:"));
  m_radioChinese->setText(QString::fromUtf8("中文"));
  m_radioEnglish->setText("English");
  m_lineEditUsername->setPlaceholderText(chinese ? QString::fromUtf8("用户名/手机号码")
                                                 : QString("account/phone number"));
  m_lineEditPassword->setPlaceholderText(chinese ? QString::fromUtf8("密码") : QString("password"));
  m_checkBox->setText(chinese ? QString::fromUtf8("记住密码") : QString("keep password"));
  m_btnForgetPassword->setText(chinese ? QString::fromUtf8("忘记密码") : QString("forgot password"));
  m_btnSignIn->setText(chinese ? QString::fromUtf8("登录") : QString("login"));
  m_txtAgree->setText(chinese ? QString::fromUtf8("使用本软件需同意并遵守") : QString("agree and obey"));
  m_btnUserAgreement->setText(chinese ? QString::fromUtf8("《用户使用协议》") : QString("\"user agreement\""));
  // BuildForm has already set the English title, so only Chinese needs a change.
  if (chinese) setWindowTitle(QString::fromUtf8("Molvra AI登录"));
}

void LoginDialog::Connect() {
  connect(m_btnSignIn, &QPushButton::clicked, this, &LoginDialog::Login);
  connect(m_btnForgetPassword, &QPushButton::clicked, this, &LoginDialog::ClickBtnForgotPassword);
  connect(m_btnUserAgreement, &QPushButton::clicked, this, &LoginDialog::ClickBtnUserAgreement);
  // The handle is kept so that SetLoginEnabled can cut and remake the link of the Return key.
  m_returnConnection = connect(m_lineEditPassword, &QLineEdit::returnPressed, this, &LoginDialog::Login);
  connect(m_checkBox, &QCheckBox::stateChanged, this, &LoginDialog::removeStorage);
  // A successful Login leaves the form locked; the logout unlocks it, after asking the login
  // window to show again.
  connect(m_mainPage->GetMainPageDialog(), &MainPageDialog::triggerOnLogout, this, [this] {
    emit triggerOnLoginWidgetVisible(true);
    SetLoginEnabled(true);
  });
  // Checking the box in here already reaches removeStorage, but with 2 (Qt::Checked), which that
  // slot ignores.
  LoadStoredAccount();
  // The clicked signal does not fire for setChecked, so putting a radio back after a cancelled
  // restart does not ask again.
  connect(m_radioChinese, &QRadioButton::clicked, this, &LoginDialog::switchToChinese);
  connect(m_radioEnglish, &QRadioButton::clicked, this, &LoginDialog::switchToEnglish);
  connect(m_chkAgree, &QCheckBox::toggled, this, [this](bool on) { onCheckBoxStateChanged(on ? 1 : 0); });
}

// Unlocks the form only after the modal notice has returned, so no new sign-in starts behind it.
void LoginDialog::ShowFailure(const QString& content) {
  LoginStyle::ShowWarning(content);
  SetLoginEnabled(true);
}

void LoginDialog::Login() {
  // A server call waits in a local event loop that still handles clicks, so the form is locked
  // first; otherwise a second sign-in could start inside this one. Each early return below has to
  // unlock it again.
  SetLoginEnabled(false);
  if (!ValidateInput()) {
    SetLoginEnabled(true);
    return;
  }
  // Consent is read from the setting, not from the box; onCheckBoxStateChanged keeps the two in
  // step, with 1 for agreed and 0 for not agreed.
  if (IniSetting::GetUseHistoryType() != 1) {
    ShowFailure(LoginStyle::Text("please review and agree to the user agreement", "请查看并同意用户协议"));
    return;
  }
  const QString account = m_lineEditUsername->text();
  const QString password = m_lineEditPassword->text();
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // The body holds the password: it goes to the front only, which never logs
  // request bodies.
  const QByteArray body = GenerateJson::BuildLoginJson(account, password, m_checkBox->isChecked());
  if (!front->Request(ServerApi::kLoginToken, REQUEST_POST, body, false)) {
    // Only these two results get a notice from here; with another flag the form is just unlocked.
    const int flag = front->GetResultFlag();
    if (flag == REQUEST_RESULT_NO_REPLY) {
      LoginStyle::ShowWarning(
          LoginStyle::Text("login timed out, please check your network connection", "登录超时，请确认网络链接"));
    } else if (flag == REQUEST_RESULT_SERVER_ERROR) {
      LoginStyle::ShowWarning(front->GetErrorMessage());
    }
    SetLoginEnabled(true);
    return;
  }
  const QString token = GenerateJson::ParseToken(front->GetReplyData());
  // Without a token every later call would run as nobody, or as whoever
  // signed in before.
  if (token.isEmpty()) {
    ShowFailure(LoginStyle::Text("login failed", "登录失败"));
    return;
  }
  // Must come before the user and permission requests, which go through the same front and need
  // the new token rather than an earlier one.
  NetworkRequestFrame::SetLoginToken(token);
  SaveAccount(account, password, token);

  // Both requests must succeed: FetchPermissions runs only after the user has been read, and its
  // result replaces ready. The role id is taken from the user's position.
  bool ready = front->Request(ServerApi::kSysUser, REQUEST_GET, QByteArray(), false);
  if (ready) {
    const UserInfo user = GenerateJson::ParseUserInfo(front->GetReplyData());
    SessionStore::GetInstance().SetUserInfo(user);
    SessionStore::GetInstance().SetRoleId(user.position);
    ready = FetchPermissions();
  }
  if (!ready) {
    ShowFailure(LoginStyle::Text("failed to initialize user", "初始化用户失败"));
    return;
  }
  m_mainPage->GetMainPageDialog()->onUserIconRefresh();
  // The home window shows before the login window closes, so the program
  // never passes through a moment without a visible window (which would
  // end it).
  m_mainPage->show();
  // LoginFramelessWidget closes itself on this signal. The form stays locked until triggerOnLogout
  // arrives.
  emit CloseParentWidget();
}

// Stops at the first empty field, so the user sees one notice at a time; the caller unlocks the
// form.
bool LoginDialog::ValidateInput() {
  if (m_lineEditUsername->text().isEmpty()) {
    LoginStyle::ShowWarning(LoginStyle::Text("username cannot be empty", "用户名不能为空"));
    return false;
  }
  if (m_lineEditPassword->text().isEmpty()) {
    LoginStyle::ShowWarning(LoginStyle::Text("password cannot be empty", "密码不能为空"));
    return false;
  }
  return true;
}

// On a failed request the permissions in SessionStore stay as they were and Login reports the
// failure. A reply that yields an empty list still counts as success and is stored.
bool LoginDialog::FetchPermissions() {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (!front->Request(ServerApi::kSysUserView, REQUEST_GET, QByteArray(), false)) return false;
  QStringList permissions;
  for (const QString& id : GenerateJson::ParseDataStringList(front->GetReplyData())) permissions << id;
  SessionStore::GetInstance().SetPermissions(permissions);
  return true;
}

void LoginDialog::SetLoginEnabled(bool enabled) {
  m_btnSignIn->setEnabled(enabled);
  // A disabled button does not stop the Return key in the password field, so its link is cut as
  // well. Cutting it before every reconnect keeps a single link even when the form is enabled
  // twice in a row; two links would run Login twice for one key press.
  disconnect(m_returnConnection);
  if (enabled) m_returnConnection = connect(m_lineEditPassword, &QLineEdit::returnPressed, this, &LoginDialog::Login);
}

void LoginDialog::SaveAccount(const QString& account, const QString& password, const QString& token) {
  // With the box unchecked nothing is written or deleted here; removeStorage has done the deleting
  // when the box was cleared.
  if (!m_checkBox->isChecked()) return;
  SqlModelCommon& store = SqlModelCommon::GetInstance();
  const QString table = SqlModelCommon::kAccountTable;
  const QMap<QString, QString> stored = store.QueryAccountInfo(table);
  // The record found is deleted first, so signing in as another account replaces it, and a changed
  // password or token for the same account is stored anew.
  if (!stored.isEmpty()) store.DeleteAccount(table, stored);
  const QMap<QString, QString> record = {
      {SqlModelCommon::kAccount, account}, {SqlModelCommon::kPassWord, password}, {SqlModelCommon::kLoginToken, token}};
  // The insert is skipped if a record for this account is still there, so one account does not get
  // a second record.
  if (!store.RecordExists(table, {{SqlModelCommon::kAccount, account}})) store.InsertAccount(table, record);
}

// Runs on every change of the keep-password box, but only 0 (Qt::Unchecked) deletes. The record
// goes at once, without waiting for a sign-in.
void LoginDialog::removeStorage(int status) {
  if (status != 0) return;
  SqlModelCommon& store = SqlModelCommon::GetInstance();
  const QMap<QString, QString> stored = store.QueryAccountInfo(SqlModelCommon::kAccountTable);
  if (!stored.isEmpty()) store.DeleteAccount(SqlModelCommon::kAccountTable, stored);
}

// With no stored record the fields stay empty and the box unchecked. A stored one only fills the
// form; the user still has to press the button or Return.
void LoginDialog::LoadStoredAccount() {
  const QMap<QString, QString> stored = SqlModelCommon::GetInstance().QueryAccountInfo(SqlModelCommon::kAccountTable);
  if (stored.isEmpty()) return;
  m_lineEditUsername->setText(stored.value(SqlModelCommon::kAccount));
  m_lineEditPassword->setText(stored.value(SqlModelCommon::kPassWord));
  m_checkBox->setChecked(true);
}

// Any state but 0 is stored as 1, the value Login asks for and BuildForm uses to restore the box
// at the next start.
void LoginDialog::onCheckBoxStateChanged(int state) {
  IniSetting::SetUseHistoryType(state != 0 ? 1 : 0);
  qDebug() << (state != 0 ? "User agreed" : "User disagreed");
}

bool LoginDialog::ConfirmRestart(int language) {
  MessageBoxFramelessWidget box;
  box.setFixedSize(420, 220);
  box.SetTitle(QString::fromUtf8("警告warning"));
  box.SetContent(QString::fromUtf8("软件将重启software will restart"));
  box.SetSubmitButtonText(QString::fromUtf8("重启restart"));
  box.SetCancelButtonText(QString::fromUtf8("取消cancel"));
  box.SetCancelButtonVisible(true);
  box.SetTitleBold(true);
  // Any result but 1 counts as a cancel: the language setting stays untouched and the caller puts
  // the radio back.
  if (box.exec() != 1) return false;
  // Stored before the restart, because the new process picks its texts from this setting while it
  // builds the form.
  IniSetting::SetLanguage(language);
  // A restart that could not start leaves the page in place.
  if (RestartProgram(m_launcher)) done(1);
  // True says that the user agreed, not that the restart worked; the language is stored by now, so
  // the clicked radio stays checked.
  return true;
}

void LoginDialog::switchToChinese() {
  if (IniSetting::GetLanguage() == 0) return;
  if (!ConfirmRestart(0)) m_radioEnglish->setChecked(true);
}

void LoginDialog::switchToEnglish() {
  const int language = IniSetting::GetLanguage();
  // Returns when English is already set, so clicking the checked radio again asks nothing. Both 0
  // and -1 go on to the question.
  if (language != -1 && language != 0) return;
  // After a cancel the radio goes back to Chinese, the language still in use.
  if (!ConfirmRestart(1)) m_radioChinese->setChecked(true);
}
