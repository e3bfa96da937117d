#pragma once

#include "cases/ProductionPageDialog.h"

// The confirmation of a case's production: the server's confirmation page,
// then the aligner production sheet.
class ConfirmForProductionFramelessWidget : public ProductionPageDialog {
  Q_OBJECT

 public:
  explicit ConfirmForProductionFramelessWidget(QWidget* parent = nullptr);

  void LoadConfirmForProduction(const QString& caseId, const QString& patientNamePy);
};
