#pragma once

#include <QString>

#include "widgets/FramelessDialog.h"

// The dialog that shows the submit-option page of the case server. Until the page layer is
// built it loads nothing, and running it logs and ends at once with 0, so the
// list is not reloaded.
class CreateOptionFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit CreateOptionFramelessWidget(QWidget* parent = nullptr);

  void LoadCreateCaseOption(const QString& caseId);
  int exec() override;
};
