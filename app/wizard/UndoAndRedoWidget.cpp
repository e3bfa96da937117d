/*
 * Offers undo, redo and a return to the initial state, and routes each click to function blocks.
 * Undo and redo look their blocks up at every click and act on those that are open, while the
 * final-state block is looked up once at construction. The initialize button joins the row only on
 * request.
 */
#include "wizard/UndoAndRedoWidget.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "core/FunctionBlockManager.h"
#include "design/IntializeButton.h"
#include "movement/MoveToothFB.h"
#include "plan/SaveFinalStateFB.h"
#include "prepare/RepairModelFB.h"

// A null manager is replaced by the shared instance, since m_blocks is used later without a check.
UndoAndRedoWidget::UndoAndRedoWidget(QWidget* parent, FunctionBlockManager* blocks)
    : QWidget(parent), m_blocks(blocks ? blocks : FunctionBlockManager::GetInstance()) {
  setObjectName("UndoAndRedoWidget");
  setWindowTitle("Form");
  resize(200, 40);
  // Has to exist before AddButton, which appends to it.
  m_layout = new QHBoxLayout(this);
  m_layout->setObjectName("layout");
  m_layout->setSpacing(16);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_btnUndo = AddButton("btnUndo");
  m_btnRedo = AddButton("btnRedo");
  m_btnSetting = AddButton("btnSetting");
  m_btnSetting->hide();
  // Created outside the layout; SetInitializeButtonVisible inserts it when needed.
  m_btnInitialize = new IntializeButton(this);
  m_btnInitialize->hide();
  // The pointer is kept for the widget's lifetime, so the block must be registered by now and
  // outlive this widget. An absent block or one of another type gives null.
  m_finalState = dynamic_cast<SaveFinalStateFB*>(m_blocks->GetFunctionBlock(FB_SAVE_FINAL_STATE));
  connect(m_btnUndo, &QPushButton::clicked, this, &UndoAndRedoWidget::ClickBtnUndo);
  connect(m_btnRedo, &QPushButton::clicked, this, &UndoAndRedoWidget::ClickBtnRedo);
  connect(m_btnSetting, &QPushButton::clicked, this, &UndoAndRedoWidget::ClickBtnSetting);
  connect(m_btnInitialize, &IntializeButton::clicked, this, &UndoAndRedoWidget::ClickBtnInitialize);
}

QPushButton* UndoAndRedoWidget::AddButton(const char* name) {
  auto* button = new QPushButton(this);
  button->setObjectName(name);
  // The name is both selector and image stem: btnUndo loads btnUndo_normal.svg, btnUndo_hover.svg
  // and btnUndo_press.svg.
  button->setStyleSheet(QString("#%1{min-width:56px;min-height:40px;border:none;image:url(:/images/%1_normal.svg);}"
                                "#%1:hover{image:url(:/images/%1_hover.svg);}"
                                "#%1:pressed{image:url(:/images/%1_press.svg);}")
                            .arg(name));
  m_layout->addWidget(button);
  return button;
}

void UndoAndRedoWidget::ClickBtnUndo() {
  auto* move = dynamic_cast<MoveToothFB*>(m_blocks->GetFunctionBlock(FB_MOVE_TOOTH));
  auto* repair = dynamic_cast<RepairModelFB*>(m_blocks->GetFunctionBlock(FB_REPAIR_MODEL));
  // Two separate tests, not an either-or: if both blocks are open, both step back.
  if (move && move->GetIsFBOpened()) move->UnDo();
  if (repair && repair->GetIsFBOpened()) repair->UnDo();
}

void UndoAndRedoWidget::ClickBtnRedo() {
  auto* move = dynamic_cast<MoveToothFB*>(m_blocks->GetFunctionBlock(FB_MOVE_TOOTH));
  auto* repair = dynamic_cast<RepairModelFB*>(m_blocks->GetFunctionBlock(FB_REPAIR_MODEL));
  // Mirrors ClickBtnUndo; keep the two on the same blocks, or a step undone could not be redone
  // from here.
  if (move && move->GetIsFBOpened()) move->ReDo();
  if (repair && repair->GetIsFBOpened()) repair->ReDo();
}

void UndoAndRedoWidget::ClickBtnSetting() {}

void UndoAndRedoWidget::ClickBtnInitialize() {
  if (m_finalState) m_finalState->RecoveryInitialEnvironmentState();
}

void UndoAndRedoWidget::SetInitializeButtonVisible(bool visible) {
  if (visible) {
    // indexOf gives -1 when the button is not in the row, so a repeated call does not insert it
    // twice. Position 2 is behind undo (0) and redo (1).
    if (m_layout->indexOf(m_btnInitialize) < 0) m_layout->insertWidget(2, m_btnInitialize);
    m_btnInitialize->show();
  } else {
    m_btnInitialize->hide();
    // This only takes the button out of the row; the widget still owns it, and the next show
    // inserts the same object.
    m_layout->removeWidget(m_btnInitialize);
  }
  adjustSize();
}

// Asks for the explicit hidden flag, so the answer stays true while a parent window is not on
// screen, where isVisible would say false.
bool UndoAndRedoWidget::IsInitializeButtonVisible() const { return !m_btnInitialize->isHidden(); }
