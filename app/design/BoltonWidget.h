#pragma once

#include <QVector>
#include <QWidget>

class CalculationFB;
class QGridLayout;
class QLabel;

// The Bolton analysis as the calculation block gives it, one value per row.
class BoltonWidget : public QWidget {
  Q_OBJECT

 public:
  explicit BoltonWidget(QWidget* parent = nullptr);

  void UpdateBoltonInfo();

 private:
  QVector<QLabel*> m_titles;  // ten, top to bottom
  // Upper anterior sum, lower anterior sum, anterior ratio, upper sum, upper
  // crowding, lower sum, lower crowding, overall ratio.
  QVector<QLabel*> m_values;
  QVector<QLabel*> m_units;
  QGridLayout* m_layout = nullptr;
  CalculationFB* m_calculationFB = nullptr;
};
