#include "design/AdjustTranslationWidget.h"

#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/TypedTextCall.h"
#include "movement/MoveToothFB.h"

AdjustTranslationWidget::AdjustTranslationWidget(QWidget* parent) : AdjustWidgetWithLineEdit(parent) {
  m_title->setText(WorkbenchText("translation", "平移"));
  m_moveToothFB = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
}

void AdjustTranslationWidget::Step(int type) {
  if (m_moveToothFB) m_moveToothFB->TranslateToothWithInputDistance(m_currentTooth, type);
}

void AdjustTranslationWidget::Edit(int type) {
  std::string text;
  if (!m_moveToothFB || !SenderText(text)) return;
  CallWithTypedText("AdjustTranslationWidget", text,
                    [&] { m_moveToothFB->TranslateToothWithInputDistance(m_currentTooth, type, text); });
}

void AdjustTranslationWidget::ClickFirstLeftButton() { Step(TOOTH_MOVE_MESIAL); }
void AdjustTranslationWidget::ClickFirstRightButton() { Step(TOOTH_MOVE_DISTAL); }
void AdjustTranslationWidget::ClickSecondLeftButton() { Step(TOOTH_MOVE_BUCCAL); }
void AdjustTranslationWidget::ClickSecondRightButton() { Step(TOOTH_MOVE_LINGUAL); }
void AdjustTranslationWidget::ClickThirdLeftButton() { Step(TOOTH_MOVE_EXTRUSION); }
void AdjustTranslationWidget::ClickThirdRightButton() { Step(TOOTH_MOVE_INTRUSION); }
// The block takes either type of a pair as the axis and the text as its total.
void AdjustTranslationWidget::EditFirstInput() { Edit(TOOTH_MOVE_DISTAL); }
void AdjustTranslationWidget::EditSecondInput() { Edit(TOOTH_MOVE_BUCCAL); }
void AdjustTranslationWidget::EditThirdInput() { Edit(TOOTH_MOVE_EXTRUSION); }
