#include "design/MovementAmountTitleBar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

#include "design/MovementAmountButton.h"

MovementAmountTitleBar::MovementAmountTitleBar(const int& styleKind, QWidget* window) : TitleBarWidget(window) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("MovementAmountTitleBar");
  m_layout = new QHBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 8, 0);
  m_layout->setSpacing(0);
  m_upperButton = new MovementAmountButton(true, this);
  m_lowerButton = new MovementAmountButton(false, this);
  m_closeButton = new QPushButton(this);
  m_closeButton->setObjectName("BtnClose");
  m_minimizeButton = new QPushButton(this);
  m_minimizeButton->setObjectName("BtnMini");
  m_layout->addWidget(m_upperButton);
  m_layout->addWidget(m_lowerButton);
  m_layout->addStretch();
  m_layout->addWidget(m_minimizeButton);
  m_layout->addWidget(m_closeButton);
  setStyleSheet(GetBarStyle(styleKind, objectName()));
  m_closeButton->setStyleSheet(GetCloseButtonStyle(styleKind));
  m_minimizeButton->setStyleSheet(GetMinimizeButtonStyle(styleKind));
  m_group = new QButtonGroup(this);
  m_group->setExclusive(true);
  m_group->addButton(m_upperButton);
  m_group->addButton(m_lowerButton);

  connect(m_closeButton, &QPushButton::clicked, this, [this] {
    if (window_) window_->close();
    emit ClickCloseButton();
  });
  connect(m_minimizeButton, &QPushButton::clicked, this, [this] {
    if (window_) window_->showMinimized();
  });
  connect(m_upperButton, &MovementAmountButton::clicked, this, [this] { emit ShowUpperMovementTable(true, -1); });
  connect(m_lowerButton, &MovementAmountButton::clicked, this, [this] { emit ShowUpperMovementTable(false, -1); });
}

void MovementAmountTitleBar::SetTotalSteps(int upper, int lower) {
  m_upperButton->SetTotalStep(upper);
  m_lowerButton->SetTotalStep(lower);
  if (upper == 0) m_upperButton->SetCurrentStep(0);
  if (lower == 0) m_lowerButton->SetCurrentStep(0);
}

void MovementAmountTitleBar::SetCurrentStep(int step) {
  m_upperButton->SetCurrentStep(step);
  m_lowerButton->SetCurrentStep(step);
}

void MovementAmountTitleBar::SelectArch(bool isUpper) { (isUpper ? m_upperButton : m_lowerButton)->setChecked(true); }
