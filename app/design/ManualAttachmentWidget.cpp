/*
 * Fills a grid with attachment buttons, each made from an icon path and a kind name, between a
 * hint above and a remove button below. The grid is the one record of the buttons, and KindButtons
 * reads them back from it. Removal is passed on to the attachment block.
 */
#include "design/ManualAttachmentWidget.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"
#include "attachment/AttachmentFB.h"
#include "design/AttachmentButton.h"
#include "widgets/StyledControls.h"
#include "widgets/TextWrapLabel.h"

ManualAttachmentWidget::ManualAttachmentWidget(QWidget* parent)
    : QWidget(parent),
      m_mainLayout(new QVBoxLayout(this)),
      m_grid(new QGridLayout),
      m_hint(new MolvraTextWrapLabel(WorkbenchText("Please drag and drop attachments here.", "可以通过拖拽添加附件。"),
                                     this)),
      m_removeAll(new GrayTextButton(WorkbenchText("remove all", "删除所有附件"), this)),
      m_block(dynamic_cast<AttachmentFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ATTACHMENT))) {
  m_mainLayout->setSpacing(12);
  m_mainLayout->setContentsMargins(20, 12, 20, 20);
  m_mainLayout->addWidget(m_hint);
  m_grid->setVerticalSpacing(12);
  m_grid->setHorizontalSpacing(12);
  m_grid->setContentsMargins(0, 0, 0, 0);
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The icon counts columns from 0 and the name from 1: row 2, column 3 gives
      // imageAttachment_2_3.svg and "c4".
      const QString icon = QString(":/images/attachment/imageAttachment_%1_%2.svg").arg(r).arg(c);
      m_grid->addWidget(new AttachmentButton(icon, m_rowLetters[r] + QString::number(c + 1), this), r, c);
    }
  }
  // The eighth row has this one kind, so it stays outside the loops.
  m_grid->addWidget(new AttachmentButton(":/images/attachment/imageAttachment_7_0.svg", "h1", this), 7, 0);
  m_mainLayout->addLayout(m_grid);
  m_mainLayout->addWidget(m_removeAll);
  setFixedWidth(220);
  connect(m_removeAll, &GrayTextButton::clicked, this, &ManualAttachmentWidget::ClickBtnRemoveAllAttachment);
}

QList<AttachmentButton*> ManualAttachmentWidget::KindButtons() const {
  QList<AttachmentButton*> buttons;
  // Layout items keep the order they were added in: row by row, h1 last.
  for (int i = 0; i < m_grid->count(); ++i)
    if (auto* button = qobject_cast<AttachmentButton*>(m_grid->itemAt(i)->widget())) buttons.append(button);
  return buttons;
}

void ManualAttachmentWidget::ClickBtnRemoveAllAttachment() {
  if (m_block) m_block->DeleteAllAttachment();
}
