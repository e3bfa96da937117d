/*
 * Lays out two tab buttons supplied by a subclass beside minimise and close buttons, puts the tabs
 * in an exclusive group, and has both window buttons act on the window directly, closing being
 * announced by a signal as well.
 */
#include "design/JawTabTitleBar.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

JawTabTitleBar::JawTabTitleBar(const QString& objectName, QWidget* window) : TitleBarWidget(window) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(objectName);
}

void JawTabTitleBar::LayOutTabs(QAbstractButton* upper, QAbstractButton* lower, int styleKind) {
  m_layout = new QHBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 8, 0);
  m_layout->setSpacing(0);
  m_minimizeButton = new QPushButton(this);
  m_minimizeButton->setObjectName("BtnMini");
  m_closeButton = new QPushButton(this);
  m_closeButton->setObjectName("BtnClose");
  m_layout->addWidget(upper);
  m_layout->addWidget(lower);
  m_layout->addStretch();
  m_layout->addWidget(m_minimizeButton);
  m_layout->addWidget(m_closeButton);
  // The bar's style is made for its object name, which the constructor has set before a subclass
  // can get here.
  setStyleSheet(GetBarStyle(styleKind, objectName()));
  m_closeButton->setStyleSheet(GetCloseButtonStyle(styleKind));
  m_minimizeButton->setStyleSheet(GetMinimizeButtonStyle(styleKind));
  m_group = new QButtonGroup(this);
  m_group->setExclusive(true);
  m_group->addButton(upper);
  m_group->addButton(lower);

  connect(m_closeButton, &QPushButton::clicked, this, [this] {
    // A null window is skipped, but ClickCloseButton is still emitted.
    if (window_) window_->close();
    emit ClickCloseButton();
  });
  connect(m_minimizeButton, &QPushButton::clicked, this, [this] {
    if (window_) window_->showMinimized();
  });
}
