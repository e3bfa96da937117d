#pragma once

#include "core/ToothID.h"
#include "widgets/FramelessWidget.h"

class MovementAmountTitleBar;
class MovementAmountWidget;

// The movement-amount window: how far each tooth of one jaw stands from its
// scanned position, with the jaws' step badges in the title bar.
class MovementAmountFramelessWidget : public FramelessWidget {
  Q_OBJECT

 public:
  explicit MovementAmountFramelessWidget(QWidget* parent = nullptr);

  // Checks the upper (true) or the lower jaw's button.
  void SelectUpperArch(bool isUpper);

  MovementAmountTitleBar* TitleBar() const { return m_titleBar; }
  MovementAmountWidget* Content() const { return m_content; }
  // What the window was last asked to show.
  bool ShowsUpperTable() const { return m_showsUpper; }
  int ShownToothId() const { return m_toothId; }
  int TablesShown() const { return m_tablesShown; }

 public slots:
  void ShowUpperMovementTable(bool isUpper, int toothId);
  void onToothStepUpdate(ArchType archType, int currentStep);
  void onTotalStepInit(int upperTotalStep, int lowerTotalStep);

 private:
  MovementAmountTitleBar* m_titleBar = nullptr;
  MovementAmountWidget* m_content = nullptr;
  bool m_showsUpper = true;
  int m_toothId = -1;
  int m_tablesShown = 0;
};
