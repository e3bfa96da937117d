/*
 * Builds the collapsed palette in its constructor: the flagged entries of DesignTools() in table
 * order, then the more button. Its tools use the same action ids as the grid's, and a click on
 * "more" only hides this widget and emits a signal.
 */
#include "design/DesignToolSmallWidget.h"

#include <QVBoxLayout>

#include "ActionManager.h"
#include "design/DesignTool.h"
#include "design/DesignToolBigButton.h"
#include "design/DesignToolMoreButton.h"
#include "design/DesignToolReturnButton.h"
#include "design/DesignToolSmallButton.h"

DesignToolSmallWidget::DesignToolSmallWidget(QWidget* parent, ActionManager* actions)
    : QWidget(parent), m_actions(actions ? actions : ActionManager::GetInstance()) {
  setObjectName("DesignToolSmallWidget");
  setStyleSheet("#DesignToolSmallWidget{background:#343F48;border:1px solid #303547;border-radius:12px;}");
  // Needed for a plain QWidget subclass to paint its style sheet's background.
  setAttribute(Qt::WA_StyledBackground);
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(12, 12, 12, 12);
  m_layout->setSpacing(8);
  for (const DesignTool& tool : DesignTools()) {
    // Lets seven of the fifteen entries through, so m_buttons indexes differ from table indexes.
    if (!tool.inColumn) continue;
    auto* button = new DesignToolSmallButton(tool.icon, m_actions->GetAction(tool.actionId), this);
    m_layout->addWidget(button);
    m_buttons.append(button);
  }
  m_more = new DesignToolMoreButton(this);
  m_layout->addWidget(m_more);
  connect(m_more, &DesignToolMoreButton::clicked, this, [this] {
    close();
    emit ShowDesignToolBigWidget(true);
  });
}
