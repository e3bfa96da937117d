#pragma once

#include <QWidget>

class DentalArchFB;
class QToolButton;

// The expand/shrink pair shown under the standard-arch button of the earlier
// arch-form layout.
class StandardDentalArchWidget : public QWidget {
  Q_OBJECT

 public:
  explicit StandardDentalArchWidget(QWidget* parent = nullptr);
  void SetUpperJawIcons();
  void SetLowerJawIcons();

  QToolButton* ExpandButton() const { return m_expand; }
  QToolButton* ShrinkButton() const { return m_shrink; }

 public slots:
  void ClickExpandButton();
  void ClickShrinkButton();

 private:
  QToolButton* m_expand = nullptr;
  QToolButton* m_shrink = nullptr;
  DentalArchFB* m_block = nullptr;
};
