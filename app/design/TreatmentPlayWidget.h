#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "plan/AutoTreatmentPlanType.h"
#include "core/ToothID.h"

// Plan playback controller.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class TreatmentPlayWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TreatmentPlayWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void StopPlayback() { qCInfo(lcPlaceholder, "TreatmentPlayWidget::StopPlayback does nothing yet"); }
  void StopPlay() { qCInfo(lcPlaceholder, "TreatmentPlayWidget::StopPlay does nothing yet"); }
  void SetSchemeName() { qCInfo(lcPlaceholder, "TreatmentPlayWidget::SetSchemeName does nothing yet"); }
  QString GetSchemeName() {
    qCInfo(lcPlaceholder, "TreatmentPlayWidget::GetSchemeName does nothing yet");
    return QString();
  }
  void ClearNodeSelection() { qCInfo(lcPlaceholder, "TreatmentPlayWidget::ClearNodeSelection does nothing yet"); }
  void ShowAllArchesAndReset() { qCInfo(lcPlaceholder, "TreatmentPlayWidget::ShowAllArchesAndReset does nothing yet"); }
  void ExportVideoAutoPlay(int interval, int startStep) {
    qCInfo(lcPlaceholder, "TreatmentPlayWidget::ExportVideoAutoPlay does nothing yet");
  }

 public slots:
  void RecaculateNode(bool isUpper, int step) {
    qCInfo(lcPlaceholder, "TreatmentPlayWidget::RecaculateNode does nothing yet");
  }
  void UpdateArchVisible(ArchType type) {
    qCInfo(lcPlaceholder, "TreatmentPlayWidget::UpdateArchVisible does nothing yet");
  }
  void UpdateScheme(bool readOnly) { qCInfo(lcPlaceholder, "TreatmentPlayWidget::UpdateScheme does nothing yet"); }
  void ResetWidget() { qCInfo(lcPlaceholder, "TreatmentPlayWidget::ResetWidget does nothing yet"); }
  void CreateDefaultScheme() { qCInfo(lcPlaceholder, "TreatmentPlayWidget::CreateDefaultScheme does nothing yet"); }
  void AutoGenerateScheme(AutoTreatmentPlanType type) {
    qCInfo(lcPlaceholder, "TreatmentPlayWidget::AutoGenerateScheme does nothing yet");
  }

 signals:
  void ShowStepAdjustWidget(bool show);
  void SendSelectedNode(bool isUpper, int index, int step);
  void SendIsUpper(bool isUpper);
  void SendStep(int step);
  void UpdateMovementTable(int toothId);
  void updateSchemeList();
  void ShowSchemeSelectionDialog(bool isUpper);
  void ShowMineProgressDialog();
  void HideMineProgressDialog();
  void schemeLoaded();
  void TriggerStepUpdated(ArchType type, int currentStep);
  void TotalStepInit(int upperTotalStep, int lowerTotalStep);
  void triggerOnLastStep(int step);
  void clearBtnTreatmentAddNode();
};
