#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Attachment-removal panel of the trimming step.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class RemoveAttachWidget : public QWidget {
  Q_OBJECT

 public:
  explicit RemoveAttachWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
};
