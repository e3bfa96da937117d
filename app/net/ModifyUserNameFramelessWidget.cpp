/*
 * Joins a title bar and a name form in one frameless dialog. The form hands over the name
 * unchecked, so the checks are made here before the name goes out as a PUT together with the
 * stored user info. A bad name only brings a message and another try, while the request ends the
 * dialog either way.
 */
#include "net/ModifyUserNameFramelessWidget.h"

#include "SessionStore.h"
#include "SharedHelpers.h"
#include "net/GenerateJson.h"
#include "net/ModifyUserNameWidget.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "net/SettingsUi.h"
#include "widgets/PopupTitleBarWidget.h"

ModifyUserNameFramelessWidget::ModifyUserNameFramelessWidget(QWidget* parent)
    : FramelessDialog(parent), m_titleBar(new PopupTitleBarWidget(this)), m_form(new ModifyUserNameWidget(this)) {
  m_titleBar->SetTitle(settings_ui::ByLanguage("change user name", "修改用户名"));
  connect(m_titleBar, &PopupTitleBarWidget::triggerOnClosed, this, &ModifyUserNameFramelessWidget::slot_cancel_clicked);
  connect(m_form, &ModifyUserNameWidget::triggerOnSaved, this, &ModifyUserNameFramelessWidget::slot_ok_clicked);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_form);
  resize(480, 202);
  SetRoundedMask(8);
}

void ModifyUserNameFramelessWidget::slot_ok_clicked(QString userName) {
  // Picks both title and text by one language query, so a box never mixes languages.
  const auto error = [](const char* english, const char* chinese) {
    const bool en = settings_ui::IsEnglishStrict();
    settings_ui::ShowBox(en ? QString("error") : QString::fromUtf8("错误"),
                         en ? QString(english) : QString::fromUtf8(chinese));
  };
  if (userName.isEmpty()) {
    error("user name cannot be empty", "用户名不能为空");
    return;
  }
  // Emptiness was tested above to give it a message of its own; this test covers the characters.
  // Nothing is sent until both have passed.
  if (!IsValidUserName(userName)) {
    error("user name format is incorrect, only letters, numbers and underscores are allowed",
          "用户名格式不正确，只能包含字母数字和下划线");
    return;
  }
  const QByteArray body = GenerateJson::BuildUserNameJson(SessionStore::GetInstance().GetUserInfo(), userName);
  if (!NetworkRequestFrame::GetInstance()->Request(ServerApi::kModifyUserName, REQUEST_PUT, body)) {
    error("user name change failed", "用户名修改失败");
    done(0);
    return;
  }
  done(1);
}

void ModifyUserNameFramelessWidget::slot_cancel_clicked() { done(0); }
