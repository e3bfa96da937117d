/*
 * Lays out three masked fields over a right-aligned save button and checks them on a click. OnSave
 * either shows one message and leaves the form as it is, or emits triggerOnSaved; the form itself
 * sends nothing and depends on the receiver of that signal.
 */
#include "net/ModifyPasswordWidget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "net/SettingsUi.h"

namespace {

// The parent owns the field. The placeholder is decoded from UTF-8 because the callers pass
// Chinese literals.
QLineEdit* PasswordField(const char* name, const char* placeholder, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setEchoMode(QLineEdit::Password);
  field->setPlaceholderText(QString::fromUtf8(placeholder));
  return field;
}

}  // namespace

// Qt's default tab order is the order of creation, so Tab goes from old to new to repeated
// password and then to the save button.
ModifyPasswordWidget::ModifyPasswordWidget(QWidget* parent)
    : QWidget(parent),
      m_txtOldPass(PasswordField("txtOldPass", "原密码", this)),
      m_txtNewPass(PasswordField("txtNewPass", "新密码", this)),
      m_txtNewVerify(PasswordField("txtNewVerify", "重复一次新密码", this)) {
  setObjectName("ModifyPasswordWidgetClass");
  setWindowTitle(tr("ModifyPasswordWidget"));
  resize(480, 272);
  setStyleSheet(settings_ui::kFormStyle);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(24);
  column->addWidget(m_txtOldPass);
  column->addWidget(m_txtNewPass);
  column->addWidget(m_txtNewVerify);
  auto* save = new QPushButton(QString::fromUtf8("保存"), this);
  save->setObjectName("btnSave");
  save->setFixedSize(64, 40);
  auto* row = new QHBoxLayout();
  row->addStretch();
  row->addWidget(save);
  column->addLayout(row);
  connect(save, &QPushButton::clicked, this, &ModifyPasswordWidget::OnSave);
}

void ModifyPasswordWidget::OnSave() {
  const QString oldPass = m_txtOldPass->text();
  const QString password = m_txtNewPass->text();
  const QString verify = m_txtNewVerify->text();
  const QString title = settings_ui::IsEnglishStrict() ? QString("error") : QString::fromUtf8("错误");
  // Empty fields are caught before the comparison: two empty new passwords are equal and would
  // otherwise pass it.
  if (oldPass.isEmpty() || password.isEmpty() || verify.isEmpty()) {
    settings_ui::ShowBox(title, settings_ui::IsEnglishStrict() ? QString("password can not be empty")
                                                               : QString::fromUtf8("密码不能为空"));
    return;
  }
  if (password != verify) {
    settings_ui::ShowBox(title, settings_ui::IsEnglishStrict() ? QString("new passwords do not match,please re-enter.")
                                                               : QString::fromUtf8("新密码两次输入不同，请重新输入"));
    return;
  }
  // The old password is only checked for being filled in; whether it is right shows in the
  // server's answer.
  emit triggerOnSaved(password, oldPass);
}
