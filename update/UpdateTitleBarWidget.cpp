/*
 * Builds the update window's title bar in code: the title label on the left, a stretch, then the
 * minimise button. The styles come from shared helpers, and both setters act on the label made in
 * the constructor.
 */
#include "UpdateTitleBarWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace update {

UpdateTitleBarWidget::UpdateTitleBarWidget(QWidget* window) : TitleBarWidget(window) {
  setObjectName("UpdateTitleBarWidget");
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(48);
  m_title = new QLabel(this);
  m_title->setObjectName("TxtTitle");
  m_minimize = new QPushButton(this);
  m_minimize->setObjectName("BtnMini");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 0, 10, 0);
  layout->setSpacing(10);
  layout->addWidget(m_title);
  layout->addStretch();
  layout->addWidget(m_minimize);
  const TitleBarStyle light = 0;
  // The bar's style is built from its object name, so the name has to be set before this.
  setStyleSheet(GetBarStyle(light, objectName()));
  m_minimize->setStyleSheet(GetMinimizeButtonStyle(light));
  m_title->setStyleSheet(GetTitleStyle(light));
  connect(m_minimize, &QPushButton::clicked, this, [window] {
    if (window) window->showMinimized();
  });
}

void UpdateTitleBarWidget::SetTitleText(const QString& text) { m_title->setText(text); }

void UpdateTitleBarWidget::SetTitleBold(bool bold) {
  QFont font = m_title->font();
  font.setBold(bold);
  m_title->setFont(font);
}

}  // namespace update
