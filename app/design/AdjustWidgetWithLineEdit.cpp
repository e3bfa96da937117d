/*
 * Adds a text field to the end of each button row and routes Enter in it to Edit with that row's
 * type and text. The tooth is kept here for the derived panels, which pass it on with their block
 * calls.
 */
#include "design/AdjustWidgetWithLineEdit.h"

#include <QGridLayout>
#include <QLineEdit>

#include "WorkbenchMessageBox.h"
#include "core/SingleToothMoveInfo.h"

AdjustWidgetWithLineEdit::AdjustWidgetWithLineEdit(QWidget* parent) : AdjustWidgetWithButton(parent) {
  for (QLineEdit*& input : m_inputs) input = new QLineEdit;
  SetButtonTexts({WorkbenchText("mesial +", "近中 +"), WorkbenchText("distal -", "远中 -"),
                  WorkbenchText("buccal +", "唇向 +"), WorkbenchText("lingual -", "舌向 -"),
                  WorkbenchText("extrude +", "升高 +"), WorkbenchText("intrude -", "压低 -")});
  const char* names[3] = {"FirstInput", "SecondInput", "ThirdInput"};
  for (int k = 0; k < 3; ++k) {
    // Columns 0 and 1 belong to the base class's buttons, so the fields go into column 2, one row
    // below their index because of the title.
    m_layout->addWidget(m_inputs[k], k + 1, 2);
    m_inputs[k]->setObjectName(names[k]);
    m_inputs[k]->setStyleSheet(QString("QLineEdit#%1{background-color:transparent; font-size:13px; border:0px; "
                                       "color:#FFFFFF; min-width:50px; max-width:50px;}")
                                   .arg(names[k]));
  }
  // returnPressed comes from the keyboard and not from setText, so filling the fields through
  // SetValues cannot start an edit.
  for (int k = 0; k < 3; ++k)
    connect(m_inputs[k], &QLineEdit::returnPressed, this,
            [this, k] { Edit(m_inputTypes[k], m_inputs[k]->text().toStdString()); });
}

void AdjustWidgetWithLineEdit::SetCurrentTooth(const SingleToothMoveInfo& info) { m_currentTooth = info.toothNumber; }

void AdjustWidgetWithLineEdit::SetValues(const std::string& first, const std::string& second,
                                         const std::string& third) {
  m_inputs[0]->setText(QString::fromStdString(first));
  m_inputs[1]->setText(QString::fromStdString(second));
  m_inputs[2]->setText(QString::fromStdString(third));
}

// The tooth is reset together with the texts, so that no old number stays behind empty fields.
void AdjustWidgetWithLineEdit::ClearValues() {
  m_currentTooth = 0;
  for (QLineEdit* input : m_inputs) input->clear();
}
