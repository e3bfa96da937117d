#pragma once

#include <QStyledItemDelegate>

// Rows 34 px high; a click on the last row asks for a new target, on any
// other row to apply it; the rename editor refuses another row's name.
class SaveTargetDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit SaveTargetDelegate(QObject* parent = nullptr);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 signals:
  void AddTargetScheme();
  void RenameScheme(QString srcSchemeName, QString destSchemeName);
  void CheckTargetScheme();

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  mutable bool m_warning = false;
};
