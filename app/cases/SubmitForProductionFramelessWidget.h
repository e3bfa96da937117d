#pragma once

#include "cases/ProductionPageDialog.h"

// The submission of a case for production: the server's submission page,
// then the aligner production sheet.
class SubmitForProductionFramelessWidget : public ProductionPageDialog {
  Q_OBJECT

 public:
  explicit SubmitForProductionFramelessWidget(QWidget* parent = nullptr);

  void LoadSubmitForProduction(const QString& caseId, int doctorId, const QString& patientNamePy);
};
