#pragma once

#include "widgets/FramelessWidget.h"

class SchemeListWidget;
class SubTitleBarWidget;

// The "submission records" window of the open case. It remembers whether its
// page was filled, so that the workbench reuses a filled window and replaces
// one the user closed.
class SchemeListFramelessWidget : public FramelessWidget {
  Q_OBJECT

 public:
  explicit SchemeListFramelessWidget(QWidget* parent = nullptr);

  bool IsSchemeListLoaded() const { return m_loaded; }
  // Fills the page from the server; the window counts as loaded from the
  // start, also when the requests fail.
  void LoadSchemeList();
  void SetSchemeListLoaded(bool loaded) { m_loaded = loaded; }
  SchemeListWidget* GetSchemeListWidget() const { return m_page; }
  QString Title() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  SubTitleBarWidget* m_titleBar;
  SchemeListWidget* m_page;
  bool m_loaded = false;
};
