#include "cases/ConfirmForProductionFramelessWidget.h"

#include "WorkbenchLog.h"

ConfirmForProductionFramelessWidget::ConfirmForProductionFramelessWidget(QWidget* parent) : FramelessDialog(parent) {}

void ConfirmForProductionFramelessWidget::LoadConfirmForProduction(const QString& caseId,
                                                                   const QString& patientNamePy) {
  qCInfo(lcPlaceholder) << "ConfirmForProductionFramelessWidget::LoadConfirmForProduction does nothing yet:" << caseId
                        << patientNamePy;
}

int ConfirmForProductionFramelessWidget::exec() {
  qCInfo(lcPlaceholder) << "ConfirmForProductionFramelessWidget::exec does nothing yet";
  return 0;
}
