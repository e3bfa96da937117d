/*
 * Fills the popup with two gap policies from a table and relays the picked one as the
 * SelectAIArchTpye signal; it keeps no state, so the effect of a choice lies wholly with the
 * connected slots.
 */
#include "design/AIDentalArchMenu.h"

#include <QHBoxLayout>

#include "design/ArchChoiceRow.h"
#include "WorkbenchMessageBox.h"
#include "widgets/PaintedButtons.h"

AIDentalArchMenu::AIDentalArchMenu(bool isUpper, QWidget* parent) : QWidget(parent) {
  QHBoxLayout* row = MakeArchChoiceRow(this, "AIDentalArchMenu");
  // The English captions are the system's own, typing slips included.
  const ArchChoice<AIArchType> policies[] = {
      {"btnReserveGap", "reser1ve gap", "预留间隙", "AIClearanceArch", AI_ARCH_RESERVE_GAP},
      {"btnCloseGap", "clo1se gap", "关闭间隙", "AICloseArch", AI_ARCH_CLOSE_GAP},
  };
  AddArchChoices(this, row, policies, ":/images/image%1%2.png", isUpper,
                 [this](AIArchType type) { emit SelectAIArchTpye(type); });
}
