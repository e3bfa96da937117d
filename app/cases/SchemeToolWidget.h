#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Plan tool bar.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SchemeToolWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SchemeToolWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void ShowSchemeManagementWidget();
  void ShowSubmitSchemeWidget();
  void ShowSchemeRemoteListWidget();
  void triggerOnSchemeExprot();
};
