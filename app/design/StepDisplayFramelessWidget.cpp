/*
 * Holds the single step display window and connects its title bar to its content. A click on a jaw
 * tab arrives in ShowUpperStepDispllayWidget, which checks the tab and emits UpdateDisplayWidget;
 * the visible table changes only when SetDisplayData is called for that jaw. Set the stage count
 * before the current step, because the tables cap the step by it.
 */
#include "design/StepDisplayFramelessWidget.h"

#include <QCoreApplication>

#include "design/StepDisplayContainerWidget.h"
#include "design/StepDisplayTitleBar.h"

namespace {
StepDisplayFramelessWidget* s_instance = nullptr;
}  // namespace

StepDisplayFramelessWidget* StepDisplayFramelessWidget::GetInstance() {
  if (!s_instance) {
    // The static below is initialised once per process, so a window rebuilt after DestroyInstance
    // does not register the routine twice.
    s_instance = new StepDisplayFramelessWidget;
    // A process without a main window still deletes it while the application
    // shuts down, before the application object goes.
    static const bool routine = (qAddPostRoutine(&StepDisplayFramelessWidget::DestroyInstance), true);
    (void)routine;
  }
  // The main window finds its floating windows by name.
  s_instance->setObjectName("mStepDisplayWidget");
  return s_instance;
}

void StepDisplayFramelessWidget::DestroyInstance() {
  // Deleting null does nothing, so repeated calls are fine; the reset lets GetInstance build
  // again.
  delete s_instance;
  s_instance = nullptr;
}

StepDisplayFramelessWidget::StepDisplayFramelessWidget() : FramelessWidget(nullptr) {
  m_titleBar = new StepDisplayTitleBar(0, this);
  m_container = new StepDisplayContainerWidget(this);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_container);
  resize(550, 744);
  SetRoundedMask(8);
  connect(m_titleBar, &StepDisplayTitleBar::ShowUpperStepDispllayWidget, this,
          &StepDisplayFramelessWidget::ShowUpperStepDispllayWidget);
}

StepDisplayWidget* StepDisplayFramelessWidget::Table(bool isUpper) const { return m_container->Table(isUpper); }

void StepDisplayFramelessWidget::SetTotalStep(const int& count, bool isUpper) {
  m_container->SetTotalStep(count, isUpper);
}

void StepDisplayFramelessWidget::SetDisplayData(const StepDisplayData& data, bool isUpper) {
  m_container->SetDisplayData(data, isUpper);
  // Keeps the tab in step with the table when the data is set from code rather than by a click.
  m_titleBar->SelectJaw(isUpper);
}

void StepDisplayFramelessWidget::ClearDisplay() { m_container->ClearDisplay(); }

void StepDisplayFramelessWidget::ShowUpperStepDispllayWidget(bool isUpper) {
  m_titleBar->SelectJaw(isUpper);
  emit UpdateDisplayWidget(isUpper);
}

void StepDisplayFramelessWidget::UpdateCurrentStep(int step) { m_container->SetCurrentStep(step); }
