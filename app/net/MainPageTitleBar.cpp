/*
 * Lays out the minimise and close buttons at the right end of the bar and lets them act on the
 * window given to the constructor.
 */
#include "net/MainPageTitleBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>

#include "net/LoginStyle.h"

MainPageTitleBar::MainPageTitleBar(QWidget* window)
    : TitleBarWidget(window), m_btnMin(new QPushButton(this)), m_btnClose(new QPushButton(this)) {
  if (objectName().isEmpty()) setObjectName("MainPageTitleBar");
  resize(144, 80);
  setWindowTitle("Form");
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(15);
  layout->setContentsMargins(0, 20, 20, 20);
  layout->addItem(new QSpacerItem(36, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_btnMin->setObjectName("btnMin");
  m_btnClose->setObjectName("btnClose");
  m_btnMin->setStyleSheet(LoginStyle::ImageButton("btnMinBtn"));
  m_btnClose->setStyleSheet(LoginStyle::ImageButton("btnClose"));
  // The order in this list is the order from left to right.
  for (QPushButton* button : {m_btnMin, m_btnClose}) {
    button->setMinimumSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(button);
  }
  // The button is the context object, so the connection ends with it. The captured window pointer
  // is not guarded and must outlive the buttons.
  connect(m_btnMin, &QPushButton::clicked, m_btnMin, [window] { window->showMinimized(); });
  connect(m_btnClose, &QPushButton::clicked, m_btnClose, [window] { window->close(); });
}
