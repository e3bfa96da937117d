#include "design/AdjustJawJumpWidget.h"

#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/TypedTextCall.h"
#include "movement/MoveArchFB.h"

AdjustJawJumpWidget::AdjustJawJumpWidget(QWidget* parent) : AdjustWidgetWithLineEdit(parent) {
  m_title->setText(WorkbenchText("mandibular jump bite", "整颌跳跃"));
  m_moveArchFB = dynamic_cast<MoveArchFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_ARCH));
}

// The block moves the jaw it has selected, whatever jaw is named.
void AdjustJawJumpWidget::Step(int type) {
  if (m_moveArchFB) m_moveArchFB->TranslateArchWithInputDistance(kBothArch, type);
}

void AdjustJawJumpWidget::Edit(int type) {
  std::string text;
  if (!m_moveArchFB || !SenderText(text)) return;
  CallWithTypedText("AdjustJawJumpWidget", text,
                    [&] { m_moveArchFB->TranslateArchWithInputDistance(kBothArch, type, text); });
}

void AdjustJawJumpWidget::ClickFirstLeftButton() { Step(ARCH_MOVE_X_NEGATIVE); }
void AdjustJawJumpWidget::ClickFirstRightButton() { Step(ARCH_MOVE_X_POSITIVE); }
void AdjustJawJumpWidget::ClickSecondLeftButton() { Step(ARCH_MOVE_Y_POSITIVE); }
void AdjustJawJumpWidget::ClickSecondRightButton() { Step(ARCH_MOVE_Y_NEGATIVE); }
void AdjustJawJumpWidget::ClickThirdLeftButton() { Step(ARCH_MOVE_Z_NEGATIVE); }
void AdjustJawJumpWidget::ClickThirdRightButton() { Step(ARCH_MOVE_Z_POSITIVE); }
void AdjustJawJumpWidget::EditFirstInput() { Edit(ARCH_MOVE_X_NEGATIVE); }
void AdjustJawJumpWidget::EditSecondInput() { Edit(ARCH_MOVE_Y_POSITIVE); }
void AdjustJawJumpWidget::EditThirdInput() { Edit(ARCH_MOVE_Z_NEGATIVE); }
