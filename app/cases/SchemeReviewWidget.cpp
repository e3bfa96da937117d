/*
 * Builds the verification form in code and keeps the chosen verdict until it is confirmed. A click
 * on either radio button updates m_verdict through the button group; OnConfirm reads it, refuses
 * while it is still -1, and otherwise emits it with the remark. Cancel is passed straight on as a
 * signal. The form neither closes itself nor clears its fields, so the owner decides what follows.
 */
#include "cases/SchemeReviewWidget.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"
#include "widgets/StyledControls.h"

SchemeReviewWidget::SchemeReviewWidget(QWidget* parent)
    : QWidget(parent),
      m_cancel(new BorderWhiteTextButton(WorkbenchText("cancel", "取消"))),
      m_confirm(new BlueTextButton(WorkbenchText("confirm", "提交审核"), 8, 16)),
      m_group(new QButtonGroup(this)),
      m_pass(new QRadioButton(WorkbenchText("Pass", "通过"))),
      m_notPass(new QRadioButton(WorkbenchText("Not Pass", "驳回"))),
      m_remark(new QPlainTextEdit) {
  setObjectName("SchemeReviewWidgetClass");
  // A QWidget subclass does not paint a style sheet background by itself; without this attribute
  // the white fill would be missing.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("QWidget#SchemeReviewWidgetClass{background-color:#FFFFFF;}");
  resize(481, 400);
  auto* vertical = new QVBoxLayout(this);
  vertical->setObjectName("verticalLayout");
  vertical->setSpacing(0);
  vertical->setContentsMargins(20, 20, 20, 12);

  auto heading = [](const char* name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setStyleSheet("QLabel{font-size:13px; color:#516570;}");
    return label;
  };
  vertical->addWidget(heading("txtReviewingResult", WorkbenchText("Reviewing Result", "方案审核选项")));
  vertical->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
  auto* row = new QHBoxLayout;
  row->setObjectName("horizontalLayout");
  row->setSpacing(16);
  m_pass->setObjectName("radioBtnPass");
  m_notPass->setObjectName("radioBtnNotPass");
  for (QRadioButton* radio : {m_pass, m_notPass}) {
    radio->setStyleSheet("QRadioButton{font-size:14px; color:rgba(0, 0, 0, 0.85);}");
    row->addWidget(radio);
  }
  row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  // The row had no widget of its own so far; adding it here is what makes the form the parent, and
  // so the owner, of the two radio buttons.
  vertical->addLayout(row);
  vertical->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
  vertical->addWidget(heading("txtDoctorMessage", WorkbenchText("Doctor Message", "医生主诉")));
  vertical->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
  m_remark->setObjectName("inputRemark");
  m_remark->setPlaceholderText(WorkbenchText("Please Enter remark information", "请填写通过/驳回意见"));
  m_remark->setStyleSheet("QPlainTextEdit{border-radius:4px; border:1px solid #C4C4C4; font-size:14px;}");
  vertical->addWidget(m_remark);
  vertical->addItem(new QSpacerItem(20, 32, QSizePolicy::Minimum, QSizePolicy::Fixed));
  auto* frame = new QFrame;
  frame->setObjectName("frame");
  auto* buttons = new QHBoxLayout(frame);
  buttons->setObjectName("buttonLayout");
  buttons->setSpacing(8);
  buttons->setContentsMargins(0, 0, 0, 0);
  // The expanding spacer takes up the spare width and keeps both buttons at the right edge.
  buttons->addItem(new QSpacerItem(390, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_cancel->setObjectName("btnCancel");
  m_confirm->setObjectName("btnConfirm");
  m_cancel->setFixedSize(96, 46);
  m_confirm->setFixedSize(96, 46);
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_confirm);
  vertical->addWidget(frame);

  m_group->setExclusive(true);
  // These ids are what onApproveOptionChange compares with, so a change here needs the same change
  // there.
  m_group->addButton(m_pass, 1);
  m_group->addButton(m_notPass, 2);
  // Clicked is sent after the check state has changed, so the group already reports the new
  // choice. It is not sent by setChecked, so preselecting a button in code would leave the verdict
  // at -1.
  connect(m_pass, &QRadioButton::clicked, this, &SchemeReviewWidget::onApproveOptionChange);
  connect(m_notPass, &QRadioButton::clicked, this, &SchemeReviewWidget::onApproveOptionChange);
  connect(m_confirm, &QPushButton::clicked, this, &SchemeReviewWidget::OnConfirm);
  connect(m_cancel, &QPushButton::clicked, this, &SchemeReviewWidget::triggerOnCanceled);
}

// Pass has id 1 and gives 0; not pass has id 2 and gives 1. With no button checked the id is -1,
// which also gives 1, so this slot must run only after a choice.
void SchemeReviewWidget::onApproveOptionChange(bool) { m_verdict = m_group->checkedId() == 1 ? 0 : 1; }

void SchemeReviewWidget::OnConfirm() {
  if (m_verdict == -1) {
    ShowWorkbenchMessage(WorkbenchText("warning", "警告"),
                         WorkbenchText("please select the verifcation result", "请选择审核结果"), false);
    return;
  }
  // The remark is sent as typed and may be empty; only the verdict is required.
  emit triggerOnApproveSubmit(m_verdict, m_remark->toPlainText());
}
