#pragma once

#include <QWidget>

class QLabel;
class HoverLabel;

// Compact patient panel of the workbench: case number, patient name (elided,
// whole in the tool tip) and an icon whose hover asks for the large panel.
class PatientInfoSmallWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PatientInfoSmallWidget(QWidget* parent = nullptr);

  // Reads the open case from CurrentCaseStore.
  void UpdatePatientInfo();

 signals:
  void MouseEnter();

 private:
  QLabel* patient_;
  QLabel* caseId_;
  HoverLabel* icon_;
};

// The operation-video link row of the tool panels.
class OperateVideoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit OperateVideoWidget(QWidget* parent = nullptr);

 signals:
  void linkClicked();
};
