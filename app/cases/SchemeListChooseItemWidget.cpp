/*
 * Shows one submission as a date label with a column of plan buttons. SetSchemeRecord builds the
 * buttons from the record and connects their clicks to OnButtonClicked, which reports the chosen
 * plan upwards. Checks on other buttons are cleared separately, through onButtonUnChecked.
 */
#include "cases/SchemeListChooseItemWidget.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

#include "cases/SchemeListChooseItemButton.h"

SchemeListChooseItemWidget::SchemeListChooseItemWidget(QWidget* parent)
    : QWidget(parent), m_date(new QLabel(this)), m_layout(new QVBoxLayout(this)) {
  m_date->setObjectName("labelSubmitTime");
}

// Puts the label at layout index 0 and the buttons after it, so three plans take indexes 1 to 3.
// SetSchemeStatus relies on this order.
void SchemeListChooseItemWidget::SetSchemeRecord(const SchemeListRecord& record) {
  if (!record.entries.isEmpty()) m_date->setText(record.submitTime);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(12);
  m_date->setStyleSheet("QLabel{font-size: 12px; color: rgba(70, 83, 91, 0.67);}");
  m_layout->addWidget(m_date);
  m_buttons.clear();
  for (const SchemeListEntry& entry : record.entries) {
    auto* button = new SchemeListChooseItemButton(this);
    button->SetSchemeName(entry.schemeName);
    button->SetSeqNum(entry.seqNum);
    button->SetReviewStatus(entry.reviewStatus);
    button->SetSchemeInfo(entry.recNum, entry.info);
    connect(button, &SchemeListChooseItemButton::clicked, this, &SchemeListChooseItemWidget::OnButtonClicked);
    m_layout->addWidget(button);
    m_buttons.append(button);
  }
}

// A checkable button toggles before it emits clicked(), so isChecked() below is already the new
// state.
void SchemeListChooseItemWidget::OnButtonClicked() {
  auto* button = qobject_cast<SchemeListChooseItemButton*>(sender());
  if (!button) return;
  int recNum = 0;
  SchemeInfo info;
  button->GetSchemeInfo(recNum, info);
  qDebug().noquote() << QString("recNum:%1,schemeInfo planName:%2").arg(recNum).arg(info.schemeName);
  // A click on the open plan's button only unchecks it: the plan stays shown.
  if (button->isChecked()) emit triggerOnSchemeOpened(recNum, info);
}

void SchemeListChooseItemWidget::onButtonUnChecked(int recNum, int seqNum) {
  for (SchemeListChooseItemButton* button : m_buttons) {
    int buttonRecNum = 0;
    SchemeInfo info;
    button->GetSchemeInfo(buttonRecNum, info);
    // Both numbers must match, since another submission may use the same sequence number.
    // setChecked() emits no clicked(), so no plan is opened by this.
    if (buttonRecNum != recNum || info.seqNum != seqNum) button->setChecked(false);
  }
}

void SchemeListChooseItemWidget::SetSchemeStatus(int seqNum, int status) {
  // Starts at 1 to pass over the date label.
  for (int i = 1; i < m_layout->count(); ++i) {
    if (auto* button = qobject_cast<SchemeListChooseItemButton*>(m_layout->itemAt(i)->widget()))
      if (button->GetSeqNum() == seqNum) button->SetReviewStatus(status);
    adjustSize();
  }
}
