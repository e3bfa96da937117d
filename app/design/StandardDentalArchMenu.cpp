#include "design/StandardDentalArchMenu.h"

#include <QHBoxLayout>

#include "design/ArchChoiceRow.h"
#include "WorkbenchMessageBox.h"
#include "widgets/PaintedButtons.h"

StandardDentalArchMenu::StandardDentalArchMenu(bool isUpper, QWidget* parent) : QWidget(parent) {
  QHBoxLayout* row = MakeArchChoiceRow(this, "StandardDentalArchMenu");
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
    GrindGumButton* button = AddArchChoice(row, form.name, WorkbenchText(form.english, form.chinese),
                                           QString(":/images/image%1%2DentalArch.svg").arg(jaw, form.image));
    const StandardArchType type = form.type;
    connect(button, &GrindGumButton::clicked, this, [this, type] { emit SelectStandardArchTpye(type); });
  }
}
