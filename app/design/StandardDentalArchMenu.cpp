#include "design/StandardDentalArchMenu.h"

#include <QHBoxLayout>

#include "WorkbenchMessageBox.h"
#include "widgets/PaintedButtons.h"

StandardDentalArchMenu::StandardDentalArchMenu(bool isUpper, QWidget* parent) : QWidget(parent) {
  setObjectName("StandardDentalArchMenu");
  setStyleSheet("QWidget#StandardDentalArchMenu{background-color: #2A3843;}");
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(12);
  const QString jaw = isUpper ? "Upper" : "Lower";
  struct Form {
    const char* name;
    const char* english;
    const char* chinese;
    const char* image;
    StandardArchType type;
  };
  const Form forms[] = {
      {"btnOval", "oval", "卵圆形", "Oval", OVAL_STANDARD_ARCH},
      {"btnSquare", "square Circle", "方圆形", "Square", SQUARE_STANDARD_ARCH},
      {"btnPointed", "cusp Circle", "尖圆形", "Pointed", TAPERED_STANDARD_ARCH},
  };
  for (const Form& form : forms) {
    auto* button = new GrindGumButton(WorkbenchText(form.english, form.chinese),
                                      QString(":/images/image%1%2DentalArch.svg").arg(jaw, form.image));
    button->setObjectName(form.name);
    button->setFixedSize(80, 70);
    row->addWidget(button);
    const StandardArchType type = form.type;
    connect(button, &GrindGumButton::clicked, this, [this, type] { emit SelectStandardArchTpye(type); });
  }
}
