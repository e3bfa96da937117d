#pragma once

#include <QString>

#include "widgets/FramelessDialog.h"

// The dialog that shows the production-confirmation page of the case server. Until the page layer is
// built it loads nothing, and running it logs and ends at once with 0, so the
// list is not reloaded.
class ConfirmForProductionFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit ConfirmForProductionFramelessWidget(QWidget* parent = nullptr);

  void LoadConfirmForProduction(const QString& caseId, const QString& patientNamePy);
  int exec() override;
};
