#include "cases/SubmitForProductionFramelessWidget.h"

#include "WorkbenchLog.h"

SubmitForProductionFramelessWidget::SubmitForProductionFramelessWidget(QWidget* parent) : FramelessDialog(parent) {}

void SubmitForProductionFramelessWidget::LoadSubmitForProduction(const QString& caseId, int doctorId,
                                                                 const QString& patientNamePy) {
  qCInfo(lcPlaceholder) << "SubmitForProductionFramelessWidget::LoadSubmitForProduction does nothing yet:" << caseId
                        << doctorId << patientNamePy;
}

int SubmitForProductionFramelessWidget::exec() {
  qCInfo(lcPlaceholder) << "SubmitForProductionFramelessWidget::exec does nothing yet";
  return 0;
}
