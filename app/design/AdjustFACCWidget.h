#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "core/ToothID.h"

// FACC adjustment panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class AdjustFACCWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustFACCWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetIsUpper(bool isUpper) { qCInfo(lcPlaceholder, "AdjustFACCWidget::SetIsUpper does nothing yet"); }
  void SetArchType(ArchType type) { qCInfo(lcPlaceholder, "AdjustFACCWidget::SetArchType does nothing yet"); }

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);
};
