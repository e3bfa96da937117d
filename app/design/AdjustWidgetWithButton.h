#pragma once

#include <QString>
#include <array>
#include <QWidget>

class AdjustButton;
class QGridLayout;
class QLabel;

// A title over three rows of two step buttons. A click steps by the button's
// move type; the concrete panels name the types and decide which block call
// a step makes. The family itself sends nothing to the library.
class AdjustWidgetWithButton : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustWidgetWithButton(QWidget* parent = nullptr);

  void SetTitle(const QString& title);

 protected:
  virtual void Step(int type) = 0;
  // The six texts, row by row, left button first.
  void SetButtonTexts(const QString (&texts)[6]);

  // First-row left, first-row right, ..., third-row right.
  AdjustButton* m_buttons[6];
  // The buttons' move types, in the same order.
  std::array<int, 6> m_buttonTypes{};
  QLabel* m_title;
  QGridLayout* m_layout;
};
