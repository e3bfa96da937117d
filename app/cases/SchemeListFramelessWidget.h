#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "cases/SchemeListWidget.h"

// Window of the submitted-plan list.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SchemeListFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SchemeListFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  bool IsSchemeListLoaded() {
    qCInfo(lcPlaceholder, "SchemeListFramelessWidget::IsSchemeListLoaded does nothing yet");
    return false;
  }
  void LoadSchemeList() { qCInfo(lcPlaceholder, "SchemeListFramelessWidget::LoadSchemeList does nothing yet"); }
  void SetSchemeListLoaded(bool loaded) {
    qCInfo(lcPlaceholder, "SchemeListFramelessWidget::SetSchemeListLoaded does nothing yet");
  }

 public:
  SchemeListWidget* GetSchemeListWidget() { return list_; }

 private:
  SchemeListWidget* list_ = new SchemeListWidget(this);
};
