/*
 * Builds a small picture button that acts as a drag source: a left press starts a drag whose mime
 * data holds only the kind's name, so a drop target learns the kind from those bytes.
 */
#include "design/AttachmentButton.h"

#include <QDrag>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>

#include "FileConstants.h"

AttachmentButton::AttachmentButton(const QString& iconPath, const QString& kindName, QWidget* parent)
    : QPushButton(parent), m_iconPath(iconPath), m_kindName(kindName) {
  const QIcon icon(iconPath);
  setIcon(icon);
  setIconSize(QSize(32, 32));
  m_dragPixmap = icon.pixmap(32, 32);
  setStyleSheet(
      "QPushButton{min-width:36px;max-width:36px;min-height:36px;max-height:36px;border-radius:8px;"
      "background-color:rgb(43, 52, 60);border:1px solid rgb(43, 52, 60);}");
}

QMimeData* AttachmentButton::MakeMimeData() const {
  auto* data = new QMimeData;
  data->setData(kAttachmentMimeFormat, m_kindName.toUtf8());
  return data;
}

void AttachmentButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(MakeMimeData());
  drag->setPixmap(m_dragPixmap);
  // This blocks in its own event loop until the drop or cancel. The drag owns the mime data, and
  // Qt deletes the drag itself.
  drag->exec(Qt::MoveAction);
}
