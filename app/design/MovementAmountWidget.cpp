/*
 * Shows the movement model in a table view with fixed row heights and no headers. The columns are
 * measured once at construction, and each resize works out the tooth columns' widths from those
 * measurements. ShowMovementTable loads a jaw and marks the last named tooth if it belongs to that
 * jaw.
 */
#include "design/MovementAmountWidget.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "design/MovementAmountModel.h"

namespace {
bool IsLowerTooth(int fdi) { return (fdi >= 31 && fdi <= 38) || (fdi >= 41 && fdi <= 48); }
}  // namespace

MovementAmountWidget::MovementAmountWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("MovementAmountWidget");
  setStyleSheet("QWidget#MovementAmountWidget{background-color:#FFFFFF;}");
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(20, 12, 20, 20);
  m_view = new QTableView(this);
  m_view->setObjectName("TableView");
  m_view->setStyleSheet("QTableView#TableView{border:0px;}");
  m_model = new MovementAmountModel(this);
  m_view->horizontalHeader()->hide();
  m_view->verticalHeader()->hide();
  QHeaderView* rows = m_view->verticalHeader();
  rows->setMinimumSectionSize(32);
  rows->setMaximumSectionSize(32);
  rows->setDefaultSectionSize(32);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  m_view->setShowGrid(false);
  m_view->setModel(m_model);
  for (int row = 0; row < m_model->rowCount(); ++row) m_view->setRowHeight(row, 32);
  m_view->resizeColumnsToContents();
  // Measured before a jaw is loaded, so the tooth cells hold "--" below their numbers.
  for (int column = 0; column < m_model->columnCount(); ++column) m_contentWidths.append(m_view->columnWidth(column));
  m_layout->addWidget(m_view);
}

void MovementAmountWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitToothColumns();
}

void MovementAmountWidget::FitToothColumns() {
  const int available =
      contentsRect().width() - m_layout->contentsMargins().left() - m_layout->contentsMargins().right();
  int total = 0;
  for (int width : m_contentWidths) total += width;
  const int fixed = m_contentWidths.value(0) + m_contentWidths.value(1);
  const int teeth = m_contentWidths.size() - 2;
  for (int column = 2; column < m_contentWidths.size(); ++column) {
    // If the widths do not fit, the two caption columns keep theirs and the rest is shared: 1100
    // available and 300 fixed leave 800 / 16 = 50 for each tooth.
    const int width = total <= available ? m_contentWidths[column] : (available - fixed) / teeth;
    // A view narrower than the captions would give zero or less.
    m_view->setColumnWidth(column, std::max(width, 1));
  }
}

void MovementAmountWidget::ShowMovementTable(bool isUpper, int toothId) {
  m_model->LoadArch(isUpper);
  // A call with -1, as from a tab click, keeps the earlier tooth.
  if (toothId != -1) m_toothId = toothId;
  const int marked = toothId != -1 ? toothId : m_toothId;
  // Tooth 36 is marked in the lower table (true != false); in the upper one -1 clears the mark.
  m_model->SetHighlightTooth(IsLowerTooth(marked) != isUpper ? marked : -1);
  m_view->viewport()->update();
}
