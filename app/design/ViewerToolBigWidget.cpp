/*
 * Builds the expanded palette once, in its constructor: titles and action buttons go into a grid,
 * and the collapse bar stands to its right. The buttons work through their actions, so the one
 * click handled here is the bar's. It hides the palette and then emits ShowViewerToolSmallWidget,
 * leaving it to the receiver to show the small one.
 */
#include "design/ViewerToolBigWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "design/ViewerToolButton.h"
#include "design/ViewerToolMoreButton.h"

ViewerToolBigWidget::ViewerToolBigWidget(QWidget* parent, ActionManager* actions) : QWidget(parent) {
  // A QWidget subclass paints no style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("ViewerToolBigWidget");
  setStyleSheet(
      "#ViewerToolBigWidget{background:rgba(54,70,80,0.17);border-radius:12px;}"
      "QLabel#TxtReferenceView,QLabel#TxtDisplay{color:#262830;font-size:16px;font-weight:bold;}");
  m_referenceView = new QLabel(WorkbenchText("reference view", "参考视图"), this);
  m_referenceView->setObjectName("TxtReferenceView");
  m_display = new QLabel(WorkbenchText("display", "显示"), this);
  m_display->setObjectName("TxtDisplay");

  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(16);
  layout->setContentsMargins(12, 12, 12, 12);
  m_grid = new QGridLayout;
  m_grid->setSpacing(8);
  m_grid->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(m_grid);

  // Reference views in row 1, display layers in rows 3 and 4.
  const int ids[] = {0, 1, 2, 3, 4, 5, 6, 30, 8, 9, 10, 33};
  const int rows[] = {1, 3, 4};
  m_grid->addWidget(m_referenceView, 0, 0, 1, 2);
  m_grid->addWidget(m_display, 2, 0, 1, 2);
  for (int i = 0; i < 12; ++i) {
    auto* button = new ViewerToolButton(ids[i], this, actions);
    button->setFixedWidth(90);
    // i / 4 picks the row and i % 4 the column: i = 5 gives rows[1] = 3 and column 1.
    m_grid->addWidget(button, rows[i / 4], i % 4);
    m_buttons.append(button);
  }
  m_more = new ViewerToolMoreButton(this);
  m_more->UpdateIcon(true);
  layout->addWidget(m_more);
  adjustSize();
  connect(m_more, &ViewerToolMoreButton::clicked, this, [this] {
    hide();
    emit ShowViewerToolSmallWidget(true);
  });
}
