#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QToolButton>

// A painted jaw tab of the step display: icon, "Upper" or "Lower", and an
// underline while checked.
class StepDisplayButton : public QToolButton {
  Q_OBJECT

 public:
  StepDisplayButton(const bool& isUpper, QWidget* parent);

  bool IsUpper() const { return m_isUpper; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_isUpper;
  QFont m_font;
  QColor m_normalColor{78, 89, 105};
  QColor m_checkedColor{65, 134, 170};
  QPixmap m_upperNormal;
  QPixmap m_upperSelected;
  QPixmap m_lowerNormal;
  QPixmap m_lowerSelected;
};
