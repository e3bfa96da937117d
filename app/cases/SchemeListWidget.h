#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Submitted-plan list.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SchemeListWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SchemeListWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 signals:
  void ShowTreatmentPlan(bool remoteScheme);
  void existAttachmentAndIPR(bool attachExist, bool iprExist);
  void UpdateTreantPlayWidget(bool readOnly);
  void triggerOnSendRemoteSchemeCreateTime(QString time);
};
