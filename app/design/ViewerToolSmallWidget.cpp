/*
 * Stacks four action buttons in one column with the bar beside them; a click on the bar hides the
 * palette before the signal asks for the expanded one.
 */
#include "design/ViewerToolSmallWidget.h"

#include <QGridLayout>

#include "design/ViewerToolButton.h"
#include "design/ViewerToolMoreButton.h"

ViewerToolSmallWidget::ViewerToolSmallWidget(QWidget* parent, ActionManager* actions) : QWidget(parent) {
  m_layout = new QGridLayout(this);
  m_layout->setHorizontalSpacing(8);
  m_layout->setVerticalSpacing(6);
  m_layout->setContentsMargins(0, 0, 0, 0);
  int row = 0;
  for (int id : {4, 5, 0, 2}) {
    auto* button = new ViewerToolButton(id, this, actions);
    button->setFixedWidth(100);
    m_layout->addWidget(button, row++, 0);
    m_buttons.append(button);
  }
  m_more = new ViewerToolMoreButton(this);
  // Spans rows 0 to 3, so the span has to match the number of ids above.
  m_layout->addWidget(m_more, 0, 1, 4, 1);
  adjustSize();
  connect(m_more, &ViewerToolMoreButton::clicked, this, [this] {
    hide();
    emit ShowViewerToolBigWidget(true);
  });
}
