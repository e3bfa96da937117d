#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Bracket-removal panel of the trimming step.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class RemoveBracketWidget : public QWidget {
  Q_OBJECT

 public:
  explicit RemoveBracketWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
};
