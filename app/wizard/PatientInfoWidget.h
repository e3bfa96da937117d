#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Large patient panel.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class PatientInfoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PatientInfoWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  // Counts the refreshes it was asked for; the patient's details come with the panel.
  void UpdatePatientInfo() {
    qCInfo(lcPlaceholder, "PatientInfoWidget::UpdatePatientInfo shows nothing yet");
    ++m_updates;
  }
  int UpdateCount() const { return m_updates; }
  void CloseSubWindows() { qCInfo(lcPlaceholder, "PatientInfoWidget::CloseSubWindows does nothing yet"); }

 signals:
  void MouseLeave();

 private:
  int m_updates = 0;
};
