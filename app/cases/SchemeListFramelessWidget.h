#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "cases/SchemeListWidget.h"

// Window of the submitted-plan list.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class SchemeListFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SchemeListFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  bool IsSchemeListLoaded() { PanelTrace("SchemeListFramelessWidget::IsSchemeListLoaded"); return false; }
  void LoadSchemeList() { PanelTrace("SchemeListFramelessWidget::LoadSchemeList"); }
  void SetSchemeListLoaded(bool loaded) { PanelTrace("SchemeListFramelessWidget::SetSchemeListLoaded", loaded); }
 public:
  SchemeListWidget* GetSchemeListWidget() { return list_; }

 private:
  SchemeListWidget* list_ = new SchemeListWidget(this);
};
