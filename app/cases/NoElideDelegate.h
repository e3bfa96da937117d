#pragma once

#include <QStyledItemDelegate>

// Patient and dentist names painted as the base delegate paints them, on a
// copy of the style option.
class NoElideDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit NoElideDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem copy(option);
    QStyledItemDelegate::paint(painter, copy, index);
  }
};
