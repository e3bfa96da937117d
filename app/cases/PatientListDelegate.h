#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QStyledItemDelegate>

#include "net/ServerRecords.h"

// Paints every cell of a case-list row: the selection fill, the shortened
// patient name, the step column; the operation column is the subclass's.
class PatientListDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit PatientListDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // "U:5/20  L:5/18"; "no plan design" without any plan.
  static QString StepsText(const PatientListData& record);
  // A long name cut to 7 characters and "..." (more than 12 characters from
  // 150 px on, more than 7 below).
  static QString ShortName(const QString& name, int cellWidth);

 protected:
  virtual void PaintOperationCell(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const = 0;

  QFont m_font;
  QPen m_textPen;
  QBrush m_selectionBrush;
};
