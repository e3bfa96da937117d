#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

// Body of the 3-D view's attachment popup: one "Remove" button. It deletes
// nothing itself; the view connects ClickBtnRemove.
class AttachmentMenu : public QWidget {
  Q_OBJECT

 public:
  explicit AttachmentMenu(QWidget* parent = nullptr);
  QPushButton* RemoveButton() const { return m_remove; }

 signals:
  void ClickBtnRemove();

 private:
  QPushButton* m_remove;
  QVBoxLayout* m_layout;
};
