#pragma once

#include <QPixmap>
#include <QPushButton>

// One attachment kind of the manual page: a left press drags the kind's
// two-byte name (format "text/Attachment") to the 3-D view.
class AttachmentButton : public QPushButton {
  Q_OBJECT

 public:
  AttachmentButton(const QString& iconPath, const QString& kindName, QWidget* parent = nullptr);

  QString KindName() const { return m_kindName; }
  QString IconPath() const { return m_iconPath; }
  const QPixmap& DragPixmap() const { return m_dragPixmap; }
  // The payload a drag carries: the name's bytes and the drag picture.
  class QMimeData* MakeMimeData() const;

 protected:
  // The base press is skipped: the button never looks pressed nor clicks.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString m_iconPath;
  QString m_kindName;
  QPixmap m_dragPixmap;
};
