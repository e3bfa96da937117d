#pragma once

#include <QString>
#include <QWidget>

#include <string>

class MolvraLabel;
class MolvraSpinBox;
class QGridLayout;
class QLabel;

// A title over three rows of caption and spin box. A spin box passes on the
// text of an arrow click or of Enter (validated) to its row's pure slot;
// texts set by SetValues pass on nothing.
class AdjustWidgetWithSpinBox : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustWidgetWithSpinBox(QWidget* parent = nullptr);

  void SetValues(const std::string& first, const std::string& second, const std::string& third);
  void ClearValues();

 protected slots:
  virtual void FirstSpinBoxTextChanged(QString text) = 0;
  virtual void SecondSpinBoxTextChanged(QString text) = 0;
  virtual void ThirdSpinBoxTextChanged(QString text) = 0;

 protected:
  MolvraLabel* m_captions[3];
  MolvraSpinBox* m_spinBoxes[3];
  QGridLayout* m_layout;
  QLabel* m_title;
};
