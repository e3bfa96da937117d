/*
 * Builds the bar from a home icon, a home label and the window buttons inherited from the base
 * class. Both home controls lead to GoHome, which announces the home page and closes the window
 * itself. The close button only adds the home page signal here, as the base class does the
 * closing.
 */
#include "cases/PatientListTitleBar.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "IniSetting.h"

PatientListTitleBar::PatientListTitleBar(QWidget* window)
    : ResizeableTitleBarWidget(window), m_returnHomeLab(new QPushButton(this)), m_returnHomeBtn(new QPushButton(this)) {
  setAttribute(Qt::WA_StyledBackground);
  SetCloseButtonStyle();
  SetMinButtonStyle();
  m_returnHomeBtn->setObjectName("returnHomeBtn");
  m_returnHomeBtn->setStyleSheet(
      "QPushButton#returnHomeBtn{border-image: url(:/images/homeBtn.png);width:32px;height:32px;}");
  m_returnHomeLab->setObjectName("returnHomeLab");
  const int language = IniSetting::GetLanguage();
  // The label's language is fixed at construction; a later change of the setting does not reach
  // it.
  m_returnHomeLab->setText(language != -1 && language != 0 ? QString("home") : QString::fromUtf8("主页"));
  m_returnHomeLab->setStyleSheet(
      "QPushButton#returnHomeLab{font-size:15px;font-weight:400;color:black;border:none;background-color:"
      "transparent;}");
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addSpacing(10);
  layout->addWidget(m_returnHomeBtn);
  layout->addSpacing(10);
  layout->addWidget(m_returnHomeLab);
  layout->addStretch();
  layout->addWidget(minButton_);
  layout->addWidget(maxButton_);
  layout->addWidget(closeButton_);
  setFixedHeight(48);
  connect(m_returnHomeBtn, &QPushButton::clicked, this, &PatientListTitleBar::GoHome);
  connect(m_returnHomeLab, &QPushButton::clicked, this, &PatientListTitleBar::GoHome);
  // The base closes the window first; closing the list always returns home.
  connect(closeButton_, &QPushButton::clicked, this, &PatientListTitleBar::showHomePage);
}

void PatientListTitleBar::GoHome() {
  // The home page is announced before the window closes, so directly connected receivers run while
  // the list window is still there.
  emit showHomePage();
  emit closeMainwindowEvent();
  if (window_) window_->close();
}
