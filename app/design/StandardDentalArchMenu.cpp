/*
 * Offers three arch forms from a table of button entries and re-emits a pick as
 * SelectStandardArchTpye with that entry's enum value. The menu itself does not remember which
 * form was chosen.
 */
#include "design/StandardDentalArchMenu.h"

#include <QHBoxLayout>

#include "design/ArchChoiceRow.h"
#include "WorkbenchMessageBox.h"
#include "widgets/PaintedButtons.h"

StandardDentalArchMenu::StandardDentalArchMenu(bool isUpper, QWidget* parent) : QWidget(parent) {
  QHBoxLayout* row = MakeArchChoiceRow(this, "StandardDentalArchMenu");
  const ArchChoice<StandardArchType> forms[] = {
      {"btnOval", "oval", "卵圆形", "Oval", OVAL_STANDARD_ARCH},
      {"btnSquare", "square Circle", "方圆形", "Square", SQUARE_STANDARD_ARCH},
      {"btnPointed", "cusp Circle", "尖圆形", "Pointed", TAPERED_STANDARD_ARCH},
  };
  AddArchChoices(this, row, forms, ":/images/image%1%2DentalArch.svg", isUpper,
                 [this](StandardArchType type) { emit SelectStandardArchTpye(type); });
}
