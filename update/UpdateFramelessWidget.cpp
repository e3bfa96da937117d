/*
 * Builds the updater's window as a title bar above the service widget, with no gaps between them.
 * Creating the service also sets the update going, since its constructor queues the first step for
 * the event loop.
 */
#include "UpdateFramelessWidget.h"

#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

#include "UpdateService.h"
#include "UpdateTitleBarWidget.h"

namespace update {

UpdateFramelessWidget::UpdateFramelessWidget(QWidget* parent) : FramelessWindow(parent) {
  setObjectName("UpdateFramelessWidget");
  setAttribute(Qt::WA_StyledBackground);
  resize(900, 100);
  m_titleBar = new UpdateTitleBarWidget(this);
  m_titleBar->SetTitleText(QString::fromUtf8("更新进度 update progress"));
  m_titleBar->SetTitleBold(true);
  SetTitleBar(m_titleBar);
  // Like the title bar, it has this window as parent and is deleted with it.
  m_service = new UpdateService(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_titleBar);
  layout->addWidget(m_service);
}

void UpdateFramelessWidget::paintEvent(QPaintEvent* event) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  // Draws the background through the style, so that style sheet rules for this widget show.
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  QWidget::paintEvent(event);
}

}  // namespace update
