#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <vector>

#include "core/SingleToothMoveInfo.h"

class MoveToothFB;

// 7 x 18 cells: column 0 the kind of movement, column 1 its directions,
// columns 2-17 the sixteen teeth of the loaded jaw with the move block's texts.
class MovementAmountModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit MovementAmountModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  void LoadArch(bool isUpper);
  // The record's text of the row (1-6), "--" when the tooth has no record.
  QString GetMoveText(int fdi, int row) const;
  void SetHighlightTooth(int fdi);

  bool IsUpper() const { return m_isUpper; }
  int HighlightedColumn() const { return m_highlightColumn; }

 private:
  int ToothOfColumn(int column) const;

  QFont m_font;
  QColor m_textColor{52, 63, 72, 170};
  bool m_isUpper = true;
  std::vector<SingleToothMoveInfo> m_infos;
  MoveToothFB* m_moveToothFB = nullptr;
  int m_highlightColumn = 0;
  QColor m_highlightColor{196, 221, 241, 255};
  QColor m_backgroundColor{255, 255, 255, 255};
};
