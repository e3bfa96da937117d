/*
 * Stacks one item widget per submission and links them in both directions. A plan opened in an
 * item is forwarded upwards as this widget's own signal, while triggerOnSchemeClosed is passed
 * down to each item. Status changes and unchecking go through Items(), which reads the layout.
 */
#include "cases/SchemeListChooseWidget.h"

#include <QVBoxLayout>

#include "cases/SchemeListChooseItemButton.h"
#include "cases/SchemeListChooseItemWidget.h"

SchemeListChooseWidget::SchemeListChooseWidget(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {}

void SchemeListChooseWidget::SetSchemeList(const QVector<SchemeListRecord>& records) {
  // A QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("SchemeListChooseWidget");
  setStyleSheet("QWidget#SchemeListChooseWidget{background-color:#FFFFFF;}");
  m_layout->setSpacing(12);
  m_layout->setContentsMargins(0, 0, 0, 0);
  for (const SchemeListRecord& record : records) {
    auto* item = new SchemeListChooseItemWidget(this);
    item->SetRecNum(record.recNum);
    connect(item, &SchemeListChooseItemWidget::triggerOnSchemeOpened, this,
            &SchemeListChooseWidget::triggerOnSchemeOpened);
    // The pair sent with this signal names the plan that keeps its check; all other buttons are
    // cleared.
    connect(this, &SchemeListChooseWidget::triggerOnSchemeClosed, item, &SchemeListChooseItemWidget::onButtonUnChecked);
    item->SetSchemeRecord(record);
    m_layout->addWidget(item);
    // Shown now, so that the size below counts it when the list is on screen.
    item->show();
  }
  adjustSize();
}

QVector<SchemeListChooseItemWidget*> SchemeListChooseWidget::Items() const {
  QVector<SchemeListChooseItemWidget*> items;
  for (int i = 0; i < m_layout->count(); ++i)
    if (auto* item = qobject_cast<SchemeListChooseItemWidget*>(m_layout->itemAt(i)->widget())) items.append(item);
  return items;
}

// The search does not stop at the first match, so items sharing a record number are all updated.
void SchemeListChooseWidget::SetSchemeStatus(int recNum, int seqNum, int status) {
  for (SchemeListChooseItemWidget* item : Items())
    if (item->GetRecNum() == recNum) item->SetSchemeStatus(seqNum, status);
  adjustSize();
}

// The reverse of onButtonUnChecked: only the matching button is cleared.
void SchemeListChooseWidget::UncheckScheme(int recNum, int seqNum) {
  for (SchemeListChooseItemWidget* item : Items())
    for (SchemeListChooseItemButton* button : item->Buttons()) {
      int buttonRecNum = 0;
      SchemeInfo info;
      button->GetSchemeInfo(buttonRecNum, info);
      if (buttonRecNum == recNum && info.seqNum == seqNum) button->setChecked(false);
    }
}
