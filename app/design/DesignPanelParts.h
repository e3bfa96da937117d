#pragma once

#include <QString>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// What the design stage's panels share.
namespace design_panel {

// A frame with no border and no background of its own, styled by its name.
QFrame* TransparentFrame(const char* name, QWidget* parent);
// A 1 px line of 17 % black between a panel's sections.
QFrame* Line();
// A label with an object name for the panel's style sheet.
QLabel* Label(const char* name, const QString& text);
// The panel's column: 20 px margins, 12 px between its rows.
QVBoxLayout* Column(QWidget* panel);
// "btnCancel" and "btnComplete" with the texts given, added to the foot of
// the column in that order.
struct FootButtons {
  QPushButton* cancel;
  QPushButton* complete;
};
FootButtons AddFootButtons(QBoxLayout* layout, const QString& cancel, const QString& complete);

}  // namespace design_panel
