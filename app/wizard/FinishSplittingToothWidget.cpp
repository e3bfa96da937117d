/*
 * Shows the 32 teeth as a chart of four groups, two above and two below, and colours them by the
 * states the root block reports. The constructor builds the cells and looks the block up once;
 * UpdateToothStates must be called whenever the chart should catch up.
 */
#include "wizard/FinishSplittingToothWidget.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>

#include "anatomy/VirtualRootFB.h"
#include "core/FunctionBlockManager.h"
#include "wizard/ToothStateButton.h"

FinishSplittingToothWidget::FinishSplittingToothWidget(QWidget* parent, FunctionBlockManager* blocks)
    : QWidget(parent), m_layout(new QGridLayout(this)) {
  setObjectName("FinishSplittingToothWidget");
  setAttribute(Qt::WA_StyledBackground);
  m_layout->setHorizontalSpacing(8);
  m_layout->setVerticalSpacing(8);
  m_layout->setContentsMargins(0, 0, 0, 0);
  // As the patient's mouth is seen from the front.
  AddGroup(0, 0, 18, -1);
  AddGroup(0, 1, 21, 1);
  AddGroup(1, 0, 48, -1);
  AddGroup(1, 1, 31, 1);
  FunctionBlockManager* manager = blocks ? blocks : FunctionBlockManager::GetInstance();
  // Stays null when the block is not there, and UpdateToothStates then does nothing. The pointer
  // is kept, so the block has to outlive this widget.
  m_virtualRoot = dynamic_cast<VirtualRootFB*>(manager->GetFunctionBlock(FB_VIRTUAL_ROOT));
}

// Lays out eight cells from left to right, counting from firstFdi by step: 18 with -1 gives 18
// down to 11.
void FinishSplittingToothWidget::AddGroup(int row, int column, int firstFdi, int step) {
  auto* group = new QFrame(this);
  group->setStyleSheet("QFrame{background-color:rgba(255, 255, 255, 0.49); border-radius:6px;}");
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(4);
  for (int i = 0; i < 8; ++i) {
    auto* button = new ToothStateButton(firstFdi + i * step, group);
    layout->addWidget(button);
    m_buttons.append(button);
  }
  m_layout->addWidget(group, row, column);
}

void FinishSplittingToothWidget::UpdateToothStates() {
  if (!m_virtualRoot) return;
  TeethInfoForPullout states;
  m_virtualRoot->GetToothStatus(kBothArch, states);
  for (const auto& [fdi, state] : states) {
    for (ToothStateButton* button : m_buttons) {
      // An FDI number without a cell is passed over.
      if (button->GetToothFDI() != fdi) continue;
      button->SetToothState(state);
      break;
    }
  }
}
