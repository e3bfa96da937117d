#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Small viewer-tool palette.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class ViewerToolSmallWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ViewerToolSmallWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void ShowViewerToolBigWidget(bool show);
};
