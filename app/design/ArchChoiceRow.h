#pragma once

#include <QObject>
#include <QString>

#include "WorkbenchMessageBox.h"
#include "widgets/PaintedButtons.h"

class QHBoxLayout;
class QWidget;

// The dark strip of picture buttons the two arch-choice popups show: the
// menu gets its name and background, the row its margins.
QHBoxLayout* MakeArchChoiceRow(QWidget* menu, const QString& objectName);
// One 80 x 70 picture button added to the row.
GrindGumButton* AddArchChoice(QHBoxLayout* row, const char* name, const QString& caption, const QString& image);

// One choice of a popup: the button's name, its caption, the picture's part
// of the file name, and what choosing it picks.
template <typename Type>
struct ArchChoice {
  const char* name;
  const char* english;
  const char* chinese;
  const char* image;
  Type type;
};

// The choices' buttons in order; the picture is `imagePattern` with the jaw
// ("Upper" or "Lower") and the choice's part; a click calls `chosen` with
// the choice's type.
template <typename Type, std::size_t N, typename Chosen>
void AddArchChoices(QWidget* menu, QHBoxLayout* row, const ArchChoice<Type> (&choices)[N], const QString& imagePattern,
                    bool isUpper, Chosen chosen) {
  const QString jaw = isUpper ? "Upper" : "Lower";
  for (const ArchChoice<Type>& choice : choices) {
    GrindGumButton* button = AddArchChoice(row, choice.name, WorkbenchText(choice.english, choice.chinese),
                                           imagePattern.arg(jaw, choice.image));
    const Type type = choice.type;
    QObject::connect(button, &GrindGumButton::clicked, menu, [chosen, type] { chosen(type); });
  }
}
