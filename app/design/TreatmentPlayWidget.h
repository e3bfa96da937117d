#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"
#include "cases/AutoTreatmentPlanType.h"
#include "core/ToothID.h"

// Plan playback controller.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class TreatmentPlayWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TreatmentPlayWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void StopPlayback() { PanelTrace("TreatmentPlayWidget::StopPlayback"); }
  void StopPlay() { PanelTrace("TreatmentPlayWidget::StopPlay"); }
  void SetSchemeName() { PanelTrace("TreatmentPlayWidget::SetSchemeName"); }
  QString GetSchemeName() { PanelTrace("TreatmentPlayWidget::GetSchemeName"); return QString(); }
  void ClearNodeSelection() { PanelTrace("TreatmentPlayWidget::ClearNodeSelection"); }
  void ShowAllArchesAndReset() { PanelTrace("TreatmentPlayWidget::ShowAllArchesAndReset"); }
  void ExportVideoAutoPlay(int interval, int startStep) { PanelTrace("TreatmentPlayWidget::ExportVideoAutoPlay", interval, startStep); }

 public slots:
  void RecaculateNode(bool isUpper, int step) { PanelTrace("TreatmentPlayWidget::RecaculateNode", isUpper, step); }
  void UpdateArchVisible(ArchType type) { PanelTrace("TreatmentPlayWidget::UpdateArchVisible", type); }
  void UpdateScheme(bool readOnly) { PanelTrace("TreatmentPlayWidget::UpdateScheme", readOnly); }
  void ResetWidget() { PanelTrace("TreatmentPlayWidget::ResetWidget"); }
  void CreateDefaultScheme() { PanelTrace("TreatmentPlayWidget::CreateDefaultScheme"); }
  void AutoGenerateScheme(AutoTreatmentPlanType type) { PanelTrace("TreatmentPlayWidget::AutoGenerateScheme", type); }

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
