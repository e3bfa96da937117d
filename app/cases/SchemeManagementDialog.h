#pragma once

#include <QDialog>
#include <QString>
#include "PanelTrace.h"

// Plan management dialog.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class SchemeManagementDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeManagementDialog(QWidget* parent = nullptr) : QDialog(parent) {}
  void UpdateSchemeList() { PanelTrace("SchemeManagementDialog::UpdateSchemeList"); }
  void SetCurrentSchemeName(QString name) { PanelTrace("SchemeManagementDialog::SetCurrentSchemeName", name); }
  void SetSchemeOpened(bool opened) { PanelTrace("SchemeManagementDialog::SetSchemeOpened", opened); }
  void onCurrentSchemeUpdateTimeSend(QString time) { PanelTrace("SchemeManagementDialog::onCurrentSchemeUpdateTimeSend", time); }

 public slots:
  void ClickSchemeExportBtn() { PanelTrace("SchemeManagementDialog::ClickSchemeExportBtn"); }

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
