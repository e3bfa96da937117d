#pragma once

#include <QString>
#include <QWidget>

class AdjustButton;
class QGridLayout;
class QLabel;

// A title over three rows of two step buttons. Each button runs one pure
// slot; the concrete panels decide which block call it makes. The family
// itself sends nothing to the library.
class AdjustWidgetWithButton : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustWidgetWithButton(QWidget* parent = nullptr);

  void SetTitle(const QString& title);

 protected slots:
  virtual void ClickFirstLeftButton() = 0;
  virtual void ClickFirstRightButton() = 0;
  virtual void ClickSecondLeftButton() = 0;
  virtual void ClickSecondRightButton() = 0;
  virtual void ClickThirdLeftButton() = 0;
  virtual void ClickThirdRightButton() = 0;

 protected:
  // The six texts, row by row, left button first.
  void SetButtonTexts(const QString (&texts)[6]);

  // First-row left, first-row right, ..., third-row right.
  AdjustButton* m_buttons[6];
  QLabel* m_title;
  QGridLayout* m_layout;
};
