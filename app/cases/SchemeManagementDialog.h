#pragma once

#include <QDialog>
#include <QString>
#include "WorkbenchLog.h"

// Plan management dialog.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SchemeManagementDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeManagementDialog(QWidget* parent = nullptr) : QDialog(parent) {}
  // Not built yet: shown, it would be an empty window over the workbench
  // taking the clicks meant for what lies under it.
  void setVisible(bool visible) override {
    if (visible) qCInfo(lcPlaceholder, "SchemeManagementDialog is not shown: it does nothing yet");
    QDialog::setVisible(false);
  }
  void UpdateSchemeList() { qCInfo(lcPlaceholder, "SchemeManagementDialog::UpdateSchemeList does nothing yet"); }
  void SetCurrentSchemeName(QString name) {
    qCInfo(lcPlaceholder, "SchemeManagementDialog::SetCurrentSchemeName does nothing yet");
  }
  void SetSchemeOpened(bool opened) {
    qCInfo(lcPlaceholder, "SchemeManagementDialog::SetSchemeOpened does nothing yet");
  }
  void onCurrentSchemeUpdateTimeSend(QString time) {
    qCInfo(lcPlaceholder, "SchemeManagementDialog::onCurrentSchemeUpdateTimeSend does nothing yet");
  }

 public slots:
  void ClickSchemeExportBtn() {
    qCInfo(lcPlaceholder, "SchemeManagementDialog::ClickSchemeExportBtn does nothing yet");
  }

 signals:
  void ShowTreatmentPlan(bool remoteScheme);
  void existAttachmentAndIPR(bool attachExist, bool iprExist);
  void UpdateTreantPlayWidget(bool readOnly);
  void TriggerOnDeleteScheme();
  void ResetTreatmentPlayWidget();
  void ShowSchemeExportTypeDialog(QString name, QString date);
  void ShowSchemeSubmissionAuditWidget();
  void ShowSchemeSubmissionRecordWidget();
};
