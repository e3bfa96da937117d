/*
 * Draws the settings dialog's title bar and turns clicks on its two tab buttons into signals that
 * the dialog uses to switch pages. The checked states of the two buttons show which tab is active,
 * and the handlers and SetCurrentPage keep them exclusive by hand, as no button group is used. The
 * close button acts on the window directly, without a signal.
 */
#include "net/SettingTitleBarWidget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include "net/SettingsUi.h"

SettingTitleBarWidget::SettingTitleBarWidget(QWidget* parent)
    : TitleBarWidget(parent),
      m_btnUserSetting(new QPushButton(this)),
      m_btnSoftwareSetting(new QPushButton(this)),
      m_btnClose(new QPushButton(this)) {
  setObjectName("SettingTitleBarWidget");
  setStyleSheet(
      "QWidget#SettingTitleBarWidget{background-color:#FDFDFD;border-bottom:1px solid "
      "#F0F0F0;max-height:58px;height:58px;}"
      "QPushButton#btnUserSetting,QPushButton#btnSoftwareSetting{border:none;background:transparent;font-size:16px;"
      "font-weight:400;line-height:22px;color:#848484;}"
      "QPushButton#btnUserSetting:checked,QPushButton#btnSoftwareSetting:checked,"
      "QPushButton#btnUserSetting:pressed,QPushButton#btnSoftwareSetting:pressed{color:#000000;}"
      "QPushButton#btnClose{border:none;border-image:url(:/images/ico_popup_close.svg);}");
  // These names are what the style sheet's selectors match; a renamed button loses its look.
  m_btnUserSetting->setObjectName("btnUserSetting");
  m_btnSoftwareSetting->setObjectName("btnSoftwareSetting");
  m_btnClose->setObjectName("btnClose");
  m_btnUserSetting->setCheckable(true);
  m_btnSoftwareSetting->setCheckable(true);
  m_btnUserSetting->setText(settings_ui::ByLanguage("user setting", "用户设置"));
  m_btnSoftwareSetting->setText(settings_ui::ByLanguage("software setting", "软件设置"));
  m_btnClose->setFixedSize(34, 34);
  auto* row = new QHBoxLayout(this);
  // The bar's 58 px less 12 above and 12 below leaves 34, the height of the close button.
  row->setContentsMargins(20, 12, 10, 12);
  row->setSpacing(24);
  row->addWidget(m_btnUserSetting);
  row->addWidget(m_btnSoftwareSetting);
  row->addStretch();
  row->addWidget(m_btnClose);
  // clicked comes from a user's click and not from setChecked, so clearing the other tab does not
  // set off that tab's handler.
  connect(m_btnUserSetting, &QPushButton::clicked, this, [this](bool checked) {
    if (!checked) return;
    m_btnSoftwareSetting->setChecked(false);
    emit triggerOnUserSettingActived();
  });
  connect(m_btnSoftwareSetting, &QPushButton::clicked, this, [this](bool checked) {
    if (!checked) return;
    m_btnUserSetting->setChecked(false);
    emit triggerOnSoftwareSettingActived();
  });
  connect(m_btnClose, &QPushButton::clicked, this, [parent] {
    // The window is looked up at the time of the click, so the one closed is whichever holds the
    // parent by then. Without a parent the click does nothing.
    if (parent) parent->window()->close();
  });
}

// Sends the signal itself, because setChecked does not emit clicked and the handlers above would
// not run.
void SettingTitleBarWidget::SetCurrentPage(int index) {
  if (index == 0) {
    m_btnUserSetting->setChecked(true);
    m_btnSoftwareSetting->setChecked(false);
    emit triggerOnUserSettingActived();
  } else if (index == 1) {
    m_btnUserSetting->setChecked(false);
    m_btnSoftwareSetting->setChecked(true);
    emit triggerOnSoftwareSettingActived();
  }
}

void SettingTitleBarWidget::paintEvent(QPaintEvent*) {
  // The style sheet's background needs the style's own painting.
  QStyleOption option;
  // Copies the widget's rectangle, state and palette; passing the widget to drawPrimitive as well
  // lets the style find the rules that apply to it.
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
