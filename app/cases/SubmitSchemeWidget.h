#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Plan submission page.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class SubmitSchemeWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SubmitSchemeWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void triggerOnSproutHatUpload();
  void triggerOnFileCreated();
};
