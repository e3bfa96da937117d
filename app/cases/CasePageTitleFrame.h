#pragma once

#include <QString>

class QPushButton;
class QWebEngineView;
class QWidget;

// The form the plan report and photo windows share: the 40-pixel title frame
// with its label and the minimise and close buttons above the page view; the
// buttons minimise and close the window.
struct CasePageTitleFrame {
  QPushButton* minButton = nullptr;
  QPushButton* closeButton = nullptr;
  QWebEngineView* view = nullptr;
};
CasePageTitleFrame BuildCasePageTitleFrame(QWidget* window, const QString& title);
