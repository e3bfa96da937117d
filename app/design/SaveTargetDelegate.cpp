/*
 * Draws, edits and routes clicks for the target list without touching the saved states itself.
 * Clicks and accepted renames leave as signals, and the model's text changes only after the rename
 * signal has been emitted.
 */
#include "design/SaveTargetDelegate.h"

#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringListModel>

SaveTargetDelegate::SaveTargetDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize SaveTargetDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return QSize(1, 34); }

QWidget* SaveTargetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  return new QLineEdit(parent);
}

void SaveTargetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(index.data(Qt::DisplayRole).toString());
}

void SaveTargetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  auto* names = qobject_cast<QStringListModel*>(model);
  if (!line || !names) return;
  const QString newName = line->text();
  const QString oldName = index.data(Qt::DisplayRole).toString();
  QStringList others = names->stringList();
  // Taking out one copy of the row's own name lets an unchanged name pass: with A and B, renaming
  // A to A leaves only B to compare, while renaming A to B is refused.
  others.removeOne(oldName);
  if (others.contains(newName)) {
    // The box takes the focus from the editor, which commits once more: one warning is enough.
    if (m_warning) return;
    m_warning = true;
    QMessageBox::warning(editor->parentWidget(), tr("Warning"), tr("The name has already existed!"), QMessageBox::Ok);
    m_warning = false;
    return;
  }
  // The signal is not const but this override must be, hence the cast. The old name was copied
  // above, before setData replaces it.
  emit const_cast<SaveTargetDelegate*>(this)->RenameScheme(oldName, newName);
  model->setData(index, newName, Qt::EditRole);
}

bool SaveTargetDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    // With three saved names the model has four rows, so a release on row 3 adds a target and one
    // on rows 0 to 2 applies one.
    if (model->rowCount() == index.row() + 1)
      emit AddTargetScheme();
    else
      emit CheckTargetScheme();
    return true;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}
