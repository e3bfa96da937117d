#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Attachment panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class AttachmentWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AttachmentWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  // The attachment display's check state (0 off, 2 on).
  void OnAttachmentVisibleChanged(int checkState) {
    qCInfo(lcPlaceholder, "AttachmentWidget::OnAttachmentVisibleChanged draws nothing yet");
    m_checkState = checkState;
  }
  int AttachmentCheckState() const { return m_checkState; }

 private:
  int m_checkState = 0;
};
