/*
 * Builds a menu's row of picture buttons: MakeArchChoiceRow styles the menu and returns its
 * layout, which AddArchChoice then extends from left to right.
 */
#include "design/ArchChoiceRow.h"

#include <QHBoxLayout>
#include <QWidget>

#include "widgets/PaintedButtons.h"

QHBoxLayout* MakeArchChoiceRow(QWidget* menu, const QString& objectName) {
  menu->setObjectName(objectName);
  // The selector limits the background to the menu itself, so its buttons do not inherit it.
  menu->setStyleSheet(QString("QWidget#%1{background-color: #2A3843;}").arg(objectName));
  menu->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(menu);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(12);
  return row;
}

GrindGumButton* AddArchChoice(QHBoxLayout* row, const char* name, const QString& caption, const QString& image) {
  auto* button = new GrindGumButton(caption, image);
  button->setObjectName(name);
  button->setFixedSize(80, 70);
  row->addWidget(button);
  return button;
}
