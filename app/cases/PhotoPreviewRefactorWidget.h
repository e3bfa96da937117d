#pragma once

#include "cases/CasePageWindow.h"

class QPushButton;
class QWebEngineView;

// The patient's photos of the open case, a page of the case server that can
// offer them for download.
class PhotoPreviewRefactorWidget : public CasePageWindow {
  Q_OBJECT

 public:
  explicit PhotoPreviewRefactorWidget(QWidget* parent = nullptr);

  // The photos of CurrentCaseStore's case at the time of the call.
  void LoadImageView();
  QWebEngineView* GetView() const { return m_view; }

 private:
  QWebEngineView* m_view;
  bool m_downloadsAttached = false;
};
