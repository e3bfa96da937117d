#include "wizard/WizardPanelParts.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"
#include "widgets/StyledControls.h"

QString PanelText(const char* english, const char* chinese) { return WorkbenchText(english, chinese); }
int PanelHeight(int english, int chinese) { return WorkbenchIsEnglish() ? english : chinese; }

QFrame* PanelFrame(const QString& objectName, const QString& corners, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(objectName);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  frame->setStyleSheet(
      QString("QFrame#%1{min-width:220px;max-width:220px;background:#343F48;%2}").arg(objectName, corners));
  return frame;
}

QVBoxLayout* PanelLayout(QWidget* owner, const QString& objectName, int spacing, int margins) {
  auto* layout = new QVBoxLayout(owner);
  layout->setObjectName(objectName);
  layout->setSpacing(spacing);
  layout->setContentsMargins(margins, margins, margins, margins);
  return layout;
}

QLabel* PanelLabel(const QString& objectName, int pixelSize, const QString& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setStyleSheet(QString("QLabel#%1{font-size:%2px;color:%3;}").arg(objectName).arg(pixelSize).arg(color));
  return label;
}

QFrame* PanelLine(const QString& objectName, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(objectName);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedHeight(1);
  line->setStyleSheet(QString("QFrame#%1{background:rgba(0, 0, 0, 43);border:none;}").arg(objectName));
  return line;
}

PlainTextEdit* PanelDescription(const QString& text, int height, QWidget* parent) {
  auto* box = new PlainTextEdit(text, parent);
  box->setFixedHeight(height);
  return box;
}

QFrame* PanelSection(const QString& objectName, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(objectName);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  // The panel's colour shows through; a section draws no box of its own.
  frame->setStyleSheet(QString("QFrame#%1{border:none;background:transparent;}").arg(objectName));
  return frame;
}

QLabel* PanelPicture(const QString& objectName, const QString& resource, QWidget* parent) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(objectName);
  picture->setMinimumSize(180, 180);
  picture->setStyleSheet(QString("QLabel#%1{background-image:url(%2);background-repeat:no-repeat;"
                                 "background-position:center;}")
                             .arg(objectName, resource));
  return picture;
}
