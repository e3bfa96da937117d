#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Plan submission page.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SubmitSchemeWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SubmitSchemeWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void triggerOnSproutHatUpload();
  void triggerOnFileCreated();
};
