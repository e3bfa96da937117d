/*
 * Builds the small pieces from which the design stage's panels are assembled: frame, divider,
 * label, column and foot buttons. The pieces made without a parent get one once the layout holding
 * them is installed on a widget.
 */
#include "design/DesignPanelParts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace design_panel {

QFrame* TransparentFrame(const char* name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  // The selector repeats the object name set above, so the two must stay equal; naming the frame
  // also keeps the rule off its child widgets.
  frame->setStyleSheet(QString("QFrame#%1{border:none;background:transparent;}").arg(name));
  return frame;
}

QFrame* Line() {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet("background-color:rgba(0, 0, 0, 0.17);border:none;");
  return line;
}

QLabel* Label(const char* name, const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  return label;
}

QVBoxLayout* Column(QWidget* panel) {
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);
  return layout;
}

// The buttons go to the current end of the layout, so call this after the panel's other rows are
// in.
FootButtons AddFootButtons(QBoxLayout* layout, const QString& cancel, const QString& complete) {
  FootButtons buttons{new QPushButton(cancel), new QPushButton(complete)};
  buttons.cancel->setObjectName("btnCancel");
  buttons.complete->setObjectName("btnComplete");
  layout->addWidget(buttons.cancel);
  layout->addWidget(buttons.complete);
  return buttons;
}

}  // namespace design_panel
