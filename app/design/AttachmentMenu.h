#pragma once

#include <QWidget>

class QPushButton;

// Body of the 3-D view's attachment popup: one "Remove" button.
// Placeholder: its look comes with the attachment panels.
class AttachmentMenu : public QWidget {
  Q_OBJECT

 public:
  explicit AttachmentMenu(QWidget* parent = nullptr);
  QPushButton* RemoveButton() const { return remove_; }

 signals:
  void ClickBtnRemove();

 private:
  QPushButton* remove_;
};
