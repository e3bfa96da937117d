#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Small viewer-tool palette.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class ViewerToolSmallWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ViewerToolSmallWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void ShowViewerToolBigWidget(bool show);
};
