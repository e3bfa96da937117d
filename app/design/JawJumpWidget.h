#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Bite-jump panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class JawJumpWidget : public QWidget {
  Q_OBJECT

 public:
  explicit JawJumpWidget(QWidget* parent = nullptr) : QWidget(parent) {}
};
