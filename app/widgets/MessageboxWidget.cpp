/*
 * Builds the message form in code: a row with icon and text, centred in the free height, above a
 * row of buttons at the right. The clicks are passed on as resolved() and rejected(). The widget
 * closes nothing itself, so its owner must connect to these signals and decide what they mean. The
 * setters can be called at any time after construction, since all the child widgets are made
 * there.
 */
#include "widgets/MessageboxWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Looks texts up in the fixed context "MessageboxWidget", which the translation files must use
// too. Without a matching translation the source text comes back unchanged.
QString Tr(const char* text) { return QCoreApplication::translate("MessageboxWidget", text); }

}  // namespace

MessageboxWidget::MessageboxWidget(QWidget* parent) : QWidget(parent) {
  if (objectName().isEmpty()) setObjectName("MessageboxWidget");
  resize(520, 203);
  setWindowTitle("Form");

  auto* vertical = new QVBoxLayout(this);
  vertical->setObjectName("verticalLayout");
  // This spacer and its twin below the row both expand, so they share the spare height and keep
  // the row centred.
  vertical->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  auto* row = new QHBoxLayout;
  row->setObjectName("horizontalLayout");
  row->addItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  icon_ = new QLabel(this);
  icon_->setObjectName("message_warning_ico");
  icon_->setFixedSize(24, 24);
  icon_->setPixmap(QPixmap(":/images/ico_warning_tab_bg.svg"));
  // Fits the picture to the fixed 24 x 24 label, whatever size it was loaded at.
  icon_->setScaledContents(true);
  row->addWidget(icon_);
  row->addItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  content_ = new QLabel(this);
  content_->setObjectName("message_content");
  content_->setWordWrap(true);
  // Contents can carry names and texts from the server: never markup.
  content_->setTextFormat(Qt::PlainText);
  content_->setStyleSheet(QString::fromUtf8("font-size:14px;font-family:\"微软雅黑\";color:#323232;"));
  content_->setText(Tr("确定要处理吗？"));
  row->addWidget(content_);
  row->addItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  vertical->addLayout(row);

  vertical->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  auto* buttons = new QHBoxLayout;
  buttons->setObjectName("horizontalLayout_2");
  // Takes the spare width and so pushes the buttons to the right. A layout skips hidden widgets,
  // so confirm moves right when cancel is hidden.
  buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  submit_ = new QPushButton(this);
  submit_->setObjectName("btn_submit");
  submit_->setFixedSize(124, 32);
  submit_->setText(Tr("确定"));
  // The selector names the object, so the rule depends on the object name set above; renaming the
  // button would drop its look. The same holds for the cancel button.
  submit_->setStyleSheet(QString::fromUtf8(
      "QPushButton#btn_submit{background:#04A3FE;border-radius:2px;font-size:14px;font-family:\"微软雅黑\";"
      "color:#FFFFFF;border:none;}"
      "QPushButton#btn_submit:hover{background:#0091E4;}"));
  buttons->addWidget(submit_);
  buttons->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  cancel_ = new QPushButton(this);
  cancel_->setObjectName("btn_cancel");
  cancel_->setFixedSize(124, 32);
  cancel_->setText(Tr("取消"));
  cancel_->setStyleSheet(QString::fromUtf8(
      "QPushButton#btn_cancel{background:#FFFFFF;border:1px solid #04A3FE;border-radius:2px;font-size:14px;"
      "font-family:\"微软雅黑\";color:#04A3FE;}"
      "QPushButton#btn_cancel:hover{border-color:#0091E4;color:#0091E4;}"));
  buttons->addWidget(cancel_);
  buttons->addItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  vertical->addLayout(buttons);

  // Fixed, unlike the two expanding spacers, so the gap under the buttons does not grow with the
  // box.
  vertical->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));

  connect(submit_, &QPushButton::clicked, this, &MessageboxWidget::resolved);
  connect(cancel_, &QPushButton::clicked, this, &MessageboxWidget::rejected);
}

// Replaces the constructor's style sheet as well as the text, so the font family given there no
// longer applies once a caller sets its own message.
void MessageboxWidget::SetContent(const QString& text) {
  content_->setText(text);
  content_->setObjectName("message_content");
  content_->setStyleSheet("line-height:20px;font-size:14px;font-weight:400;color:#323232;");
}

void MessageboxWidget::SetContentFontSize(int pointSize) {
  QFont font = content_->font();
  font.setPointSize(pointSize);
  content_->setFont(font);
}

void MessageboxWidget::SetSubmitButtonText(const QString& text) { submit_->setText(text); }
void MessageboxWidget::SetCancelButtonText(const QString& text) { cancel_->setText(text); }
void MessageboxWidget::SetCancelButtonVisible(bool visible) { cancel_->setVisible(visible); }
void MessageboxWidget::SetIconVisible(bool visible) { icon_->setVisible(visible); }
