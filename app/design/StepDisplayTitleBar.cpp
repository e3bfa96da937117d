#include "design/StepDisplayTitleBar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

#include "design/StepDisplayButton.h"

StepDisplayTitleBar::StepDisplayTitleBar(const int& styleKind, QWidget* parent) : TitleBarWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("StepDisplayTitleBar");
  m_layout = new QHBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 8, 0);
  m_layout->setSpacing(0);
  m_upperTab = new StepDisplayButton(true, this);
  m_lowerTab = new StepDisplayButton(false, this);
  m_minimizeButton = new QPushButton(this);
  m_minimizeButton->setObjectName("BtnMini");
  m_closeButton = new QPushButton(this);
  m_closeButton->setObjectName("BtnClose");
  m_layout->addWidget(m_upperTab);
  m_layout->addWidget(m_lowerTab);
  m_layout->addStretch();
  m_layout->addWidget(m_minimizeButton);
  m_layout->addWidget(m_closeButton);
  setStyleSheet(GetBarStyle(styleKind, objectName()));
  m_closeButton->setStyleSheet(GetCloseButtonStyle(styleKind));
  m_minimizeButton->setStyleSheet(GetMinimizeButtonStyle(styleKind));
  m_group = new QButtonGroup(this);
  m_group->setExclusive(true);
  m_group->addButton(m_upperTab);
  m_group->addButton(m_lowerTab);

  connect(m_closeButton, &QPushButton::clicked, this, [this] {
    if (window_) window_->close();
    emit ClickCloseButton();
  });
  connect(m_minimizeButton, &QPushButton::clicked, this, [this] {
    if (window_) window_->showMinimized();
  });
  connect(m_upperTab, &StepDisplayButton::clicked, this, [this] { emit ShowUpperStepDispllayWidget(true); });
  connect(m_lowerTab, &StepDisplayButton::clicked, this, [this] { emit ShowUpperStepDispllayWidget(false); });
}

void StepDisplayTitleBar::SelectJaw(bool isUpper) { (isUpper ? m_upperTab : m_lowerTab)->setChecked(true); }
