/*
 * Extends a string list with a virtual last row that exists only in rowCount and data, never in
 * stringList().
 */
#include "design/SaveTargetModel.h"

#include <QColor>

#include "WorkbenchMessageBox.h"

SaveTargetModel::SaveTargetModel(QObject* parent) : QStringListModel(parent) { m_font.setPixelSize(13); }

int SaveTargetModel::rowCount(const QModelIndex& parent) const {
  // Two names give three rows, row 2 being the extra one. A valid parent has no children because
  // the list is flat.
  return parent.isValid() ? 0 : stringList().size() + 1;
}

QVariant SaveTargetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const bool createRow = index.row() == stringList().size();
  switch (role) {
    case Qt::DisplayRole:
      return createRow ? WorkbenchText("+create target plan", "+新建目标位方案") : stringList().value(index.row());
    case Qt::FontRole:
      return m_font;
    case Qt::ForegroundRole:
      return createRow ? QColor(65, 134, 170) : QColor(255, 255, 255);
    // The edit role gets no value here, so an editor has to read the display role.
    default:
      return QVariant();
  }
}
