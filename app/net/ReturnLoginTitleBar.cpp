/*
 * Lays out a title bar with a back button at the left and a close button at the right. A click on
 * back is passed on as the signal ReturnToLoginPage, while close acts directly on the window given
 * to the constructor.
 */
#include "net/ReturnLoginTitleBar.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "net/LoginStyle.h"
#include "net/ReturnLoginPageButton.h"

ReturnLoginTitleBar::ReturnLoginTitleBar(QWidget* window)
    : TitleBarWidget(window), m_btnReturn(new ReturnLoginPageButton(this)), m_btnClose(new QPushButton(this)) {
  setObjectName("ReturnLoginTitleBar");
  resize(487, 84);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 20, 20, 20);
  row->setSpacing(0);
  row->insertWidget(0, m_btnReturn);
  row->addStretch();
  m_btnClose->setObjectName("btnClose");
  m_btnClose->setMinimumSize(40, 40);
  m_btnClose->setCursor(Qt::PointingHandCursor);
  m_btnClose->setStyleSheet(LoginStyle::ImageButton("btnClose"));
  row->addWidget(m_btnClose);
  connect(m_btnReturn, &ReturnLoginPageButton::clicked, this, &ReturnLoginTitleBar::ReturnToLoginPage);
  // Calls the window through the captured pointer, so it must not be null and must outlive this
  // bar.
  connect(m_btnClose, &QPushButton::clicked, this, [window] { window->close(); });
}
