#pragma once

#include "design/StepDisplayData.h"
#include "widgets/FramelessWidget.h"

class StepDisplayContainerWidget;
class StepDisplayTitleBar;
class StepDisplayWidget;

// The step display window: one at a time, built on the first GetInstance
// (the application must exist) and deleted with the main window, or while
// the application shuts down. Closing only hides it; its content stays until
// it is refilled or cleared.
class StepDisplayFramelessWidget : public FramelessWidget {
  Q_OBJECT

 public:
  static StepDisplayFramelessWidget* GetInstance();
  // Deletes the window; a later GetInstance builds a new one.
  static void DestroyInstance();

  void SetTotalStep(const int& count, bool isUpper);
  void SetDisplayData(const StepDisplayData& data, bool isUpper);
  void ClearDisplay();

  StepDisplayTitleBar* TitleBar() const { return m_titleBar; }
  StepDisplayWidget* Table(bool isUpper) const;

 public slots:
  void ShowUpperStepDispllayWidget(bool isUpper);
  void UpdateCurrentStep(int step);

 signals:
  void UpdateDisplayWidget(bool isUpper);

 private:
  StepDisplayFramelessWidget();

  StepDisplayTitleBar* m_titleBar = nullptr;
  StepDisplayContainerWidget* m_container = nullptr;
};
