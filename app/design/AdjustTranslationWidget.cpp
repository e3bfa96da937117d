/*
 * Turns clicks and typed targets in the translation rows into calls on the move-tooth block. The
 * constructor fills the two type tables that the base class looks up by row, and Step and Edit
 * pass the type they receive on, together with the current tooth.
 */
#include "design/AdjustTranslationWidget.h"

#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/TypedTextCall.h"
#include "movement/MoveToothFB.h"

AdjustTranslationWidget::AdjustTranslationWidget(QWidget* parent) : AdjustWidgetWithLineEdit(parent) {
  m_title->setText(WorkbenchText("translation", "平移"));
  m_buttonTypes = {TOOTH_MOVE_MESIAL,  TOOTH_MOVE_DISTAL,    TOOTH_MOVE_BUCCAL,
                   TOOTH_MOVE_LINGUAL, TOOTH_MOVE_EXTRUSION, TOOTH_MOVE_INTRUSION};
  // The block takes either type of a pair as the axis and the text as its total.
  m_inputTypes = {TOOTH_MOVE_DISTAL, TOOTH_MOVE_BUCCAL, TOOTH_MOVE_EXTRUSION};
  // A manager without this block, or with one of another class, gives null here; Step and Edit
  // then do nothing.
  m_moveToothFB = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
}

void AdjustTranslationWidget::Step(int type) {
  if (m_moveToothFB) m_moveToothFB->TranslateToothWithInputDistance(m_currentTooth, type);
}

void AdjustTranslationWidget::Edit(int type, const std::string& text) {
  if (!m_moveToothFB) return;
  CallWithTypedText("AdjustTranslationWidget", text,
                    [&] { m_moveToothFB->TranslateToothWithInputDistance(m_currentTooth, type, text); });
}
