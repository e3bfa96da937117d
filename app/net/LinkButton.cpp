/*
 * Sets up a flat blue button with an icon; its text is picked once, at construction: Chinese for
 * language 0 or -1, otherwise "demostration".
 */
#include "net/LinkButton.h"

#include "IniSetting.h"

LinkButton::LinkButton(QWidget* parent) : QPushButton(parent) {
  setObjectName("btnOperationVideo");
  setIcon(QIcon(":/images/btnLink.svg"));
  setIconSize(QSize(14, 14));
  const int language = IniSetting::GetLanguage();
  setText(language != -1 && language != 0 ? QString("demostration") : QString::fromUtf8("操作视频"));
  setStyleSheet(
      "QPushButton#btnOperationVideo{border:none;min-width:80px;min-height:18px;color:#2894F8;"
      "font-size:13px;}");
}
