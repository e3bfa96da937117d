#pragma once

#include <QWidget>

class BorderTextButton;
class PlainTextEdit;
class QLabel;

// Numbering panel shown first in a jaw's numbering step: the numbers come
// from the seeds already placed; the button leads to marking by hand.
class AutoMarkFDIWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AutoMarkFDIWidget(QWidget* parent = nullptr);

  void SetIsUpper(bool isUpper) { m_isUpper = isUpper; }
  bool GetIsUpper() const { return m_isUpper; }

 signals:
  void ShowManualMarkFDIWidget(bool show, bool isUpper);

 private slots:
  void ClickBtnManualMark();

 private:
  bool m_isUpper = true;
  QLabel* m_title = nullptr;
  PlainTextEdit* m_text = nullptr;
  BorderTextButton* m_btnManualMark = nullptr;
};
