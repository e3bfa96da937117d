/*
 * Stacks two jaw tables above a legend and routes calls to them. Stage counts and display data go
 * to one jaw's table, while the current step and clearing go to both. Filling a jaw's table also
 * makes it the visible one.
 */
#include "design/StepDisplayContainerWidget.h"

#include <QVBoxLayout>

#include "design/StepDisplayAnnotationWidget.h"
#include "design/StepDisplayWidget.h"

StepDisplayContainerWidget::StepDisplayContainerWidget(QWidget* parent) : QWidget(parent) {
  m_layout = new QVBoxLayout(this);
  m_layout->setSpacing(0);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_upperTable = new StepDisplayWidget(this);
  m_lowerTable = new StepDisplayWidget(this);
  m_lowerTable->SetIsUpper(false);
  m_annotation = new StepDisplayAnnotationWidget(this);
  m_layout->addWidget(m_upperTable);
  m_layout->addWidget(m_lowerTable);
  m_layout->addWidget(m_annotation);
}

void StepDisplayContainerWidget::SetCurrentStep(const int& step) {
  m_upperTable->SetCurrentStep(step);
  m_lowerTable->SetCurrentStep(step);
}

void StepDisplayContainerWidget::SetDisplayData(const StepDisplayData& data, bool isUpper) {
  StepDisplayWidget* table = Table(isUpper);
  // Neither table is hidden before the first call here, so until then both show with the parent.
  Table(!isUpper)->hide();
  table->show();
  table->SetDisplayData(data);
  table->SetIsUpper(isUpper);
  table->update();
}

void StepDisplayContainerWidget::SetTotalStep(const int& count, bool isUpper) { Table(isUpper)->SetTotalStep(count); }

// Empties both tables but leaves their current step and the choice of visible table as they were.
void StepDisplayContainerWidget::ClearDisplay() {
  for (StepDisplayWidget* table : {m_upperTable, m_lowerTable}) {
    table->SetDisplayData(StepDisplayData());
    table->SetTotalStep(0);
    table->update();
  }
}
