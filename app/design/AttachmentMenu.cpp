/*
 * Lays out a fixed-width popup body with a single styled button and passes that button's click on
 * as the widget's own signal.
 */
#include "design/AttachmentMenu.h"

#include <QPushButton>
#include <QVBoxLayout>

AttachmentMenu::AttachmentMenu(QWidget* parent)
    : QWidget(parent), m_remove(new QPushButton(tr("Remove"), this)), m_layout(new QVBoxLayout(this)) {
  m_remove->setObjectName("btnRemove");
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  m_layout->addWidget(m_remove);
  // Without this attribute a plain QWidget subclass would not paint the background its style sheet
  // sets.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("AttachmentMenu");
  setStyleSheet("QWidget#AttachmentMenu{background-color:#2A3843;min-width:136px;max-width:136px;}");
  m_remove->setStyleSheet(
      "QPushButton{border:none;min-height:36px;max-height:36px;color:#FFFFFF;font-size:13px;"
      "background-color:rgba(234, 46, 46, 0.27);}");
  connect(m_remove, &QPushButton::clicked, this, &AttachmentMenu::ClickBtnRemove);
}
