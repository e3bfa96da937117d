#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// A labelled two-sided switch: a label on each side of a check box, the
// label of the side the switch points to drawn active. Dark or light for
// the widget's life. Subclasses say what a change of the switch does.
class MolvraDoubleSideWidget : public QWidget {
  Q_OBJECT

 public:
  MolvraDoubleSideWidget(bool dark, QWidget* parent = nullptr);

  void SetCheckable(bool checkable);
  void Uncheck();

  QCheckBox* Switch() const { return m_switch; }
  QLabel* LeftLabel() const { return m_left; }
  QLabel* RightLabel() const { return m_right; }

 protected:
  // The check box's new state (Qt::CheckState as an int).
  virtual void OnStateChanged(int state) = 0;
  void SetTexts(const QString& left, const QString& right);

 private:
  void Restyle();
  void StyleLabel(QLabel* label, bool active);

  QLabel* m_left;
  QCheckBox* m_switch;
  QLabel* m_right;
  bool m_dark;
};
