#include "design/AIDentalArchMenu.h"

#include <QHBoxLayout>

#include "design/ArchChoiceRow.h"
#include "WorkbenchMessageBox.h"
#include "widgets/PaintedButtons.h"

AIDentalArchMenu::AIDentalArchMenu(bool isUpper, QWidget* parent) : QWidget(parent) {
  QHBoxLayout* row = MakeArchChoiceRow(this, "AIDentalArchMenu");
  const QString jaw = isUpper ? "Upper" : "Lower";
  struct Policy {
    const char* name;
    const char* english;
    const char* chinese;
    const char* image;
    AIArchType type;
  };
  // The English captions are the system's own, typing slips included.
  const Policy policies[] = {
      {"btnReserveGap", "reser1ve gap", "预留间隙", "AIClearanceArch", AI_ARCH_RESERVE_GAP},
      {"btnCloseGap", "clo1se gap", "关闭间隙", "AICloseArch", AI_ARCH_CLOSE_GAP},
  };
  for (const Policy& policy : policies) {
    GrindGumButton* button = AddArchChoice(row, policy.name, WorkbenchText(policy.english, policy.chinese),
                                           QString(":/images/image%1%2.png").arg(jaw, policy.image));
    const AIArchType type = policy.type;
    connect(button, &GrindGumButton::clicked, this, [this, type] { emit SelectAIArchTpye(type); });
  }
}
