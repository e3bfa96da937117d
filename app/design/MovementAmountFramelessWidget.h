#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"
#include "core/ToothID.h"

// Movement-amount table window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class MovementAmountFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MovementAmountFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  // Keeps which jaw's table it was asked to show, and for which tooth.
  void ShowUpperMovementTable(bool isUpper, int toothId) {
    qCInfo(lcPlaceholder, "MovementAmountFramelessWidget::ShowUpperMovementTable draws nothing yet");
    m_showsUpper = isUpper;
    m_toothId = toothId;
    ++m_tablesShown;
  }
  bool ShowsUpperTable() const { return m_showsUpper; }
  int ShownToothId() const { return m_toothId; }
  int TablesShown() const { return m_tablesShown; }
  void SelectUpperArch(bool isUpper) {
    qCInfo(lcPlaceholder, "MovementAmountFramelessWidget::SelectUpperArch does nothing yet");
  }

 public slots:
  void onToothStepUpdate(ArchType type, int step) {
    qCInfo(lcPlaceholder, "MovementAmountFramelessWidget::onToothStepUpdate does nothing yet");
  }
  void onTotalStepInit(int upperTotalStep, int lowerTotalStep) {
    qCInfo(lcPlaceholder, "MovementAmountFramelessWidget::onTotalStepInit does nothing yet");
  }

 private:
  bool m_showsUpper = true;
  int m_toothId = -1;
  int m_tablesShown = 0;
};
