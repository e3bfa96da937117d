#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Attachment panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class AttachmentWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AttachmentWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void OnAttachmentVisibleChanged(int checkState) { PanelTrace("AttachmentWidget::OnAttachmentVisibleChanged", checkState); }
};
