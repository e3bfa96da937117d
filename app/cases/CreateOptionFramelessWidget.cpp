#include "cases/CreateOptionFramelessWidget.h"

#include "WorkbenchLog.h"

CreateOptionFramelessWidget::CreateOptionFramelessWidget(QWidget* parent) : FramelessDialog(parent) {}

void CreateOptionFramelessWidget::LoadCreateCaseOption(const QString& caseId) {
  qCInfo(lcPlaceholder) << "CreateOptionFramelessWidget::LoadCreateCaseOption does nothing yet:" << caseId;
}

int CreateOptionFramelessWidget::exec() {
  qCInfo(lcPlaceholder) << "CreateOptionFramelessWidget::exec does nothing yet";
  return 0;
}
