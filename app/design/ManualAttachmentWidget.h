/*
 * Declares a page that keeps its buttons in a grid and works on the attachment block looked up at
 * construction.
 */
#pragma once

#include <QStringList>
#include <QWidget>

class AttachmentButton;
class AttachmentFB;
class GrayTextButton;
class MolvraTextWrapLabel;
class QGridLayout;
class QVBoxLayout;

// The manual page: the 29 draggable kinds "a1" to "g4" and "h1", and
// "remove all".
class ManualAttachmentWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ManualAttachmentWidget(QWidget* parent = nullptr);

  // Builds a new list in grid order, a1 first and h1 last.
  QList<AttachmentButton*> KindButtons() const;
  GrayTextButton* RemoveAllButton() const { return m_removeAll; }

 public slots:
  void ClickBtnRemoveAllAttachment();

 private:
  QVBoxLayout* m_mainLayout;
  QGridLayout* m_grid;
  MolvraTextWrapLabel* m_hint;
  GrayTextButton* m_removeAll;
  QStringList m_rowLetters{"a", "b", "c", "d", "e", "f", "g", "h"};
  // Null when the lookup or its cast fails; removing then does nothing.
  AttachmentFB* m_block = nullptr;
};
