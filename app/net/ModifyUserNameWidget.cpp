/*
 * Shows one name field over a save button and passes the text on with each click, empty or not;
 * checking it is up to the receiver.
 */
#include "net/ModifyUserNameWidget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "net/SettingsUi.h"

ModifyUserNameWidget::ModifyUserNameWidget(QWidget* parent) : QWidget(parent), m_txtUserName(new QLineEdit(this)) {
  setObjectName("ModifyUserNameWidgetClass");
  setWindowTitle(tr("ModifyUserNameWidget"));
  setMaximumSize(480, 144);
  setStyleSheet(settings_ui::kFormStyle);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(20);
  m_txtUserName->setObjectName("txtUserName");
  m_txtUserName->setPlaceholderText(QString::fromUtf8("用户名"));
  auto* save = new QPushButton(QString::fromUtf8("保存"), this);
  save->setObjectName("btnSave");
  save->setFixedSize(64, 40);
  column->addWidget(m_txtUserName);
  auto* row = new QHBoxLayout();
  row->addStretch();
  row->addWidget(save);
  column->addLayout(row);
  // With the form as context object, the connection ends when the form is destroyed, so the lambda
  // never uses a dead field.
  connect(save, &QPushButton::clicked, this, [this] { emit triggerOnSaved(m_txtUserName->text()); });
}
