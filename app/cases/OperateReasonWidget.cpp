/*
 * Lays out a text box above a cancel and a submit button and reports the clicks as signals. It
 * keeps no state besides the text and closes nothing; the owner reacts to the signals. The
 * placeholder starts as the Chinese rejection text until SetReasonType picks the kind and
 * language.
 */
#include "cases/OperateReasonWidget.h"

#include <QHBoxLayout>
#include <QTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"

namespace {

// The name fills both %1 places, in the normal and the hover rule. It must equal the button's
// object name, or neither rule applies.
QString ButtonStyle(const char* name, const char* colour, const char* hover) {
  return QString(
             "QPushButton#%1{min-width:80px;max-width:80px;min-height:40px;max-height:40px;border-radius:8px;"
             "color:#FFFFFF;font-size:16px;background-color:%2;}QPushButton#%1:hover{background-color:%3;}")
      .arg(name, colour, hover);
}

}  // namespace

OperateReasonWidget::OperateReasonWidget(QWidget* parent)
    : QWidget(parent),
      m_txtReason(new QTextEdit(this)),
      m_btnCancel(new QPushButton(this)),
      m_btnSubmit(new QPushButton(this)) {
  setObjectName("OperateReasonWidgetClass");
  resize(480, 220);
  setWindowTitle(tr("OperateReasonWidget"));
  m_txtReason->setObjectName("txtReason");
  // Text pasted with formatting is taken in as plain text.
  m_txtReason->setAcceptRichText(false);
  m_txtReason->setStyleSheet(
      "QTextEdit#txtReason{\nborder:1px solid #C3C3C3;\nborder-radius:4px;\npadding:8px;\nfont-size:14px;\n"
      "font-weight:400;\ncolor:#323232;\nbackground-color:#FCFCFC;\n}");
  m_txtReason->setPlaceholderText(QString::fromUtf8("驳回原因(100字以内)"));
  m_btnCancel->setObjectName("btnCancel");
  m_btnCancel->setText(QString::fromUtf8("取消"));
  m_btnCancel->setStyleSheet(ButtonStyle("btnCancel", "#868686", "#6F6F6F"));
  m_btnSubmit->setObjectName("btnSubmit");
  m_btnSubmit->setText(QString::fromUtf8("提交"));
  m_btnSubmit->setStyleSheet(ButtonStyle("btnSubmit", "#4186AA", "#366F8D"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(24);
  layout->addWidget(m_txtReason);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(24);
  buttons->addStretch();
  buttons->addWidget(m_btnCancel);
  buttons->addWidget(m_btnSubmit);
  layout->addLayout(buttons);

  // The clicked signal does not carry the text, so the lambda reads it at the moment of the click.
  connect(m_btnSubmit, &QPushButton::clicked, this, [this] { emit triggerOnSaved(m_txtReason->toPlainText()); });
  connect(m_btnCancel, &QPushButton::clicked, this, &OperateReasonWidget::triggerOnCanceled);
}

// Changes just the placeholder; text already typed stays.
void OperateReasonWidget::SetReasonType(bool rejection) {
  m_txtReason->setPlaceholderText(
      rejection ? WorkbenchText("rejection reason (within 100 characters)", "驳回原因(100字以内)")
                : WorkbenchText("approval reason (within 100 characters)", "通过原因(100字以内)"));
}
