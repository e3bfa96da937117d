#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Manual tooth-numbering panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class ManualMarkFDIWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ManualMarkFDIWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetIsUpper(bool isUpper) { PanelTrace("ManualMarkFDIWidget::SetIsUpper", isUpper); }

 signals:
  void ShowAutoMarkFDIWidget(bool show, bool isUpper);
  void triggerOnOperateVideoPlay(QString playFileName);
};
