#pragma once

#include <QString>

class GrindGumButton;
class QHBoxLayout;
class QWidget;

// The dark strip of picture buttons the two arch-choice popups show: the
// menu gets its name and background, the row its margins.
QHBoxLayout* MakeArchChoiceRow(QWidget* menu, const QString& objectName);
// One 80 x 70 picture button added to the row.
GrindGumButton* AddArchChoice(QHBoxLayout* row, const char* name, const QString& caption, const QString& image);
