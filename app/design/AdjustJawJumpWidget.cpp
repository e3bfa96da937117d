/*
 * Turns the rows of the base panel into moves of a jaw. The constructor fills in the move types
 * for buttons and inputs; Step and Edit then hand the type they get to the arch block, and do
 * nothing without one.
 */
#include "design/AdjustJawJumpWidget.h"

#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/TypedTextCall.h"
#include "movement/MoveArchFB.h"

AdjustJawJumpWidget::AdjustJawJumpWidget(QWidget* parent) : AdjustWidgetWithLineEdit(parent) {
  m_title->setText(WorkbenchText("mandibular jump bite", "整颌跳跃"));
  // Y lists its positive direction first, unlike X and Z. The input types below repeat the first
  // entry of each pair, so change both lists together.
  m_buttonTypes = {ARCH_MOVE_X_NEGATIVE, ARCH_MOVE_X_POSITIVE, ARCH_MOVE_Y_POSITIVE,
                   ARCH_MOVE_Y_NEGATIVE, ARCH_MOVE_Z_NEGATIVE, ARCH_MOVE_Z_POSITIVE};
  m_inputTypes = {ARCH_MOVE_X_NEGATIVE, ARCH_MOVE_Y_POSITIVE, ARCH_MOVE_Z_NEGATIVE};
  m_moveArchFB = dynamic_cast<MoveArchFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_ARCH));
}

// The block moves the jaw it has selected, whatever jaw is named.
void AdjustJawJumpWidget::Step(int type) {
  if (m_moveArchFB) m_moveArchFB->TranslateArchWithInputDistance(kBothArch, type);
}

void AdjustJawJumpWidget::Edit(int type, const std::string& text) {
  if (!m_moveArchFB) return;
  CallWithTypedText("AdjustJawJumpWidget", text,
                    [&] { m_moveArchFB->TranslateArchWithInputDistance(kBothArch, type, text); });
}
