/*
 * Lays out the expanded palette once, in the constructor: the title in row 0, one button per entry
 * of DesignTools() below it, and the return button last. Leaving the grid goes out as a signal,
 * and whoever receives it has to show the column.
 */
#include "design/DesignToolBigWidget.h"

#include <QGridLayout>
#include <QLabel>

#include "ActionManager.h"
#include "WorkbenchMessageBox.h"
#include "design/DesignTool.h"
#include "design/DesignToolBigButton.h"
#include "design/DesignToolMoreButton.h"
#include "design/DesignToolReturnButton.h"
#include "design/DesignToolSmallButton.h"

DesignToolBigWidget::DesignToolBigWidget(QWidget* parent, ActionManager* actions)
    : QWidget(parent), m_actions(actions ? actions : ActionManager::GetInstance()) {
  setObjectName("DesignToolBigWidget");
  setStyleSheet("#DesignToolBigWidget{background:#2A3843;border:1px solid #303547;border-radius:12px;}");
  // A plain QWidget subclass paints the background and border of its style sheet only with this
  // attribute.
  setAttribute(Qt::WA_StyledBackground);
  m_layout = new QGridLayout(this);
  m_layout->setVerticalSpacing(12);
  m_layout->setHorizontalSpacing(8);
  m_layout->setContentsMargins(12, 12, 12, 12);

  m_title = new QLabel(WorkbenchText("design tool", "设计工具"), this);
  m_title->setObjectName("txtTitle");
  m_title->setStyleSheet("QLabel#txtTitle{font-size:14px;color:rgb(188,192,195);}");
  m_layout->addWidget(m_title, 0, 0);

  const int columns = 3;
  int index = 0;
  for (const DesignTool& tool : DesignTools()) {
    auto* button = new DesignToolBigButton(tool.icon, m_actions->GetAction(tool.actionId), this);
    // Row 0 belongs to the title. Index 4, for example, lands in row 2, column 1, and the last
    // index, 14, in row 5, column 2.
    m_layout->addWidget(button, 1 + index / columns, index % columns);
    m_buttons.append(button);
    ++index;
  }
  m_return = new DesignToolReturnButton(this);
  // Fifteen tools fill rows 1 to 5, so row 6 is free; a sixteenth tool would land there too, and
  // this number would have to grow. The column span of -1 reaches to the right edge.
  m_layout->addWidget(m_return, 6, 0, 1, -1);
  connect(m_return, &DesignToolReturnButton::clicked, this, [this] {
    close();
    emit ShowDesignToolSmallWidget(true);
  });
}
