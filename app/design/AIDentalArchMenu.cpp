#include "design/AIDentalArchMenu.h"

#include <QHBoxLayout>

#include "WorkbenchMessageBox.h"
#include "widgets/PaintedButtons.h"

AIDentalArchMenu::AIDentalArchMenu(bool isUpper, QWidget* parent) : QWidget(parent) {
  setObjectName("AIDentalArchMenu");
  setStyleSheet("QWidget#AIDentalArchMenu{background-color: #2A3843;}");
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(12);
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
    auto* button = new GrindGumButton(WorkbenchText(policy.english, policy.chinese),
                                      QString(":/images/image%1%2.png").arg(jaw, policy.image));
    button->setObjectName(policy.name);
    button->setFixedSize(80, 70);
    row->addWidget(button);
    const AIArchType type = policy.type;
    connect(button, &GrindGumButton::clicked, this, [this, type] { emit SelectAIArchTpye(type); });
  }
}
