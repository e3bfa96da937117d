#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Bite-jump panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class JawJumpWidget : public QWidget {
  Q_OBJECT

 public:
  explicit JawJumpWidget(QWidget* parent = nullptr) : QWidget(parent) {}
};
