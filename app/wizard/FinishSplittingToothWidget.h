#pragma once

#include <QVector>
#include <QWidget>

class FunctionBlockManager;
class QGridLayout;
class ToothStateButton;
class VirtualRootFB;

// Dental chart of the step that ends segmentation: one cell per FDI
// position, seen from the front (upper right, upper left / lower right,
// lower left), showing each tooth's state from the root block.
class FinishSplittingToothWidget : public QWidget {
  Q_OBJECT

 public:
  // The root block is taken once, after the chart is built; null means the
  // process's manager.
  explicit FinishSplittingToothWidget(QWidget* parent = nullptr, FunctionBlockManager* blocks = nullptr);

  // Asks the root block for the state of all 32 teeth; cells without an
  // answer keep theirs.
  void UpdateToothStates();

  // The cells in creation order: 18..11, 21..28, 48..41, 31..38.
  const QVector<ToothStateButton*>& Buttons() const { return m_buttons; }

 private:
  void AddGroup(int row, int column, int firstFdi, int step);

  QGridLayout* m_layout = nullptr;
  VirtualRootFB* m_virtualRoot = nullptr;
  QVector<ToothStateButton*> m_buttons;
};
