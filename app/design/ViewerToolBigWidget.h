#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Large viewer-tool palette.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class ViewerToolBigWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ViewerToolBigWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void ShowViewerToolSmallWidget(bool show);
};
