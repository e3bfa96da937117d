/*
 * Reuses the home card and replaces its normal and hover fills once the base constructor has run.
 */
#include "net/MainPageSettingButton.h"

MainPageSettingButton::MainPageSettingButton(const QString& title, const QString& description, const QString& iconPath)
    : MainPageButton(title, description, iconPath) {
  m_normalBrush = QBrush(QColor(225, 233, 237));
  m_hoverBrush = QBrush(Qt::white);
}
