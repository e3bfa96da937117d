#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Manual tooth-numbering panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class ManualMarkFDIWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ManualMarkFDIWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetIsUpper(bool isUpper) { qCInfo(lcPlaceholder, "ManualMarkFDIWidget::SetIsUpper does nothing yet"); }

 signals:
  void ShowAutoMarkFDIWidget(bool show, bool isUpper);
  void triggerOnOperateVideoPlay(QString playFileName);
};
