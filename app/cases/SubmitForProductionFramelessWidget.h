#pragma once

#include <QString>

#include "widgets/FramelessDialog.h"

// The dialog that shows the submission-for-production page of the case server. Until the page layer is
// built it loads nothing, and running it logs and ends at once with 0, so the
// list is not reloaded.
class SubmitForProductionFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit SubmitForProductionFramelessWidget(QWidget* parent = nullptr);

  void LoadSubmitForProduction(const QString& caseId, int doctorId, const QString& patientNamePy);
  int exec() override;
};
