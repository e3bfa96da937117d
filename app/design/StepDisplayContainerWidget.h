#pragma once

#include <QWidget>

#include "design/StepDisplayData.h"

class QVBoxLayout;
class StepDisplayAnnotationWidget;
class StepDisplayWidget;

// The step display's content: one table per jaw, of which one is shown, and
// the legend below.
class StepDisplayContainerWidget : public QWidget {
  Q_OBJECT

 public:
  explicit StepDisplayContainerWidget(QWidget* parent = nullptr);

  void SetCurrentStep(const int& step);
  void SetDisplayData(const StepDisplayData& data, bool isUpper);
  void SetTotalStep(const int& count, bool isUpper);
  void ClearDisplay();

  StepDisplayWidget* Table(bool isUpper) const { return isUpper ? m_upperTable : m_lowerTable; }

 private:
  QVBoxLayout* m_layout = nullptr;
  StepDisplayWidget* m_upperTable = nullptr;
  StepDisplayWidget* m_lowerTable = nullptr;
  StepDisplayAnnotationWidget* m_annotation = nullptr;
};
