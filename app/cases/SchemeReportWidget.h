#pragma once

#include "cases/CasePageWindow.h"

class QPushButton;
class QWebEngineView;

// The plan report of the open case, a page of the case server.
class SchemeReportWidget : public CasePageWindow {
  Q_OBJECT

 public:
  explicit SchemeReportWidget(QWidget* parent = nullptr);

  // The report of CurrentCaseStore's case at the time of the call.
  void LoadSchemeReport();
  QWebEngineView* GetView() const { return m_view; }

 private:
  QWebEngineView* m_view;
};
