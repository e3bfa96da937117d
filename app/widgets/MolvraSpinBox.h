#pragma once

#include <QString>
#include <QWidget>
#include <string>

class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

// Number input made of a line edit and two arrow buttons. Bounds of exactly
// -100 and 100 (the defaults) mean "no bound"; typing is not clamped.
class MolvraSpinBox : public QWidget {
  Q_OBJECT

 public:
  explicit MolvraSpinBox(QWidget* parent = nullptr);

  void SetStep(const double& step) { step_ = step; }
  void SetMinimum(const double& minimum) { minimum_ = minimum; }
  void SetMaximum(const double& maximum) { maximum_ = maximum; }
  void SetValue(int value);
  void SetValue(double value);
  void SetText(const std::string& text);
  void Clear();
  QString Text() const;

 signals:
  void TextChanged(QString text);

 public slots:
  void PressEnterKey();
  void ClickBtnUp();
  void ClickBtnDown();

 private:
  void Show(double value);

  QHBoxLayout* outerLayout_;
  QVBoxLayout* innerLayout_;
  QPushButton* up_;
  QPushButton* down_;
  QLineEdit* input_;
  double step_ = 1.0;
  double minimum_ = -100.0;
  double maximum_ = 100.0;
};
