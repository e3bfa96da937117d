/*
 * Joins a title bar and a password form in one frameless dialog. The form checks the input and
 * signals the new and old password; this class builds the JSON body from the stored user info and
 * sends it as a PUT. The request's result then ends the dialog through done(), and closing the
 * title bar ends it like a failure.
 */
#include "net/ModifyPasswordFramelessWidget.h"

#include "SessionStore.h"
#include "net/GenerateJson.h"
#include "net/ModifyPasswordWidget.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "net/SettingsUi.h"
#include "widgets/PopupTitleBarWidget.h"

ModifyPasswordFramelessWidget::ModifyPasswordFramelessWidget(QWidget* parent)
    : FramelessDialog(parent), m_titleBar(new PopupTitleBarWidget(this)), m_form(new ModifyPasswordWidget(this)) {
  m_titleBar->SetTitle(settings_ui::ByLanguage("change login password", "修改登录密码"));
  connect(m_titleBar, &PopupTitleBarWidget::triggerOnClosed, this, &ModifyPasswordFramelessWidget::slot_cancel_clicked);
  connect(m_form, &ModifyPasswordWidget::triggerOnSaved, this, &ModifyPasswordFramelessWidget::slot_ok_clicked);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_form);
  resize(480, 330);
  SetRoundedMask(8);
}

// The new password comes first, as in the form's signal; both are QString, so swapped arguments
// would still compile.
void ModifyPasswordFramelessWidget::slot_ok_clicked(QString password, QString oldPass) {
  const QByteArray body = GenerateJson::BuildPasswordJson(SessionStore::GetInstance().GetUserInfo(), password, oldPass);
  if (!NetworkRequestFrame::GetInstance()->Request(ServerApi::kModifyUserPwd, REQUEST_PUT, body)) {
    settings_ui::ShowBox(
        settings_ui::IsEnglishStrict() ? QString("error") : QString::fromUtf8("错误"),
        settings_ui::IsEnglishStrict() ? QString("change password failed") : QString::fromUtf8("密码修改失败"));
    done(0);
    return;
  }
  done(1);
}

void ModifyPasswordFramelessWidget::slot_cancel_clicked() { done(0); }
