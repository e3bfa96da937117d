/*
 * Offers five flat buttons in a small popup and reports the one pressed through a signal. The
 * table kRows gives each button its place, object name and text, while the constructor ties the
 * button at each index to its slot. The four automatic choices go through ChooseAutomatic, which
 * closes first and then emits the type; the default choice emits first and closes afterwards.
 */
#include "cases/SchemeSelectionDialog.h"

#include <QPushButton>
#include <QString>

namespace {

// The top value is the button's y position in pixels inside the popup.
struct ButtonRow {
  int top;
  const char* name;
  const char* text;
};

// The same texts in both languages.
const ButtonRow kRows[5] = {{4, "distancingBtn", "V型远移"},
                            {34, "notDistancingBtn", "非V型远移"},
                            {64, "extractionBtn", "蛙跳拔牙"},
                            {94, "mExtractionBtn", "M型拔牙"},
                            {124, "defaultBtn", "默认算法"}};

}  // namespace

SchemeSelectionDialog::SchemeSelectionDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("SchemeSelectionDialog");
  setFixedSize(90, 158);
  setStyleSheet("QDialog#SchemeSelectionDialog{background:rgb(255, 255, 255);}");
  // A popup: a click anywhere outside closes it without a choice.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  for (int k = 0; k < 5; ++k) {
    auto* button = new QPushButton(QString::fromUtf8(kRows[k].text), this);
    button->setObjectName(kRows[k].name);
    button->setFlat(true);
    // Each button is 30 high and the tops are 30 apart, so the rows touch. The last one ends at
    // 124 + 30 = 154, leaving 4 pixels below it in the height of 158, as above the first.
    button->setGeometry(0, kRows[k].top, 90, 30);
    button->setStyleSheet(QString("QPushButton#%1{font-family:\"微软雅黑\";font-size:13px;}").arg(kRows[k].name));
    m_buttons[k] = button;
  }
  // The indices follow the order of kRows; moving a table row without its connection would make a
  // button start another choice.
  connect(m_buttons[0], &QPushButton::clicked, this, &SchemeSelectionDialog::ClickDistancingBtn);
  connect(m_buttons[1], &QPushButton::clicked, this, &SchemeSelectionDialog::ClickNotDistancingBtn);
  connect(m_buttons[2], &QPushButton::clicked, this, &SchemeSelectionDialog::ClickExtractionBtn);
  connect(m_buttons[3], &QPushButton::clicked, this, &SchemeSelectionDialog::ClickMExtractionBtn);
  connect(m_buttons[4], &QPushButton::clicked, this, &SchemeSelectionDialog::ClickDefaultBtn);
}

// Rows run from 0 to 4; for others, such as -1 or 5, the result is null.
QPushButton* SchemeSelectionDialog::Button(int row) const { return row >= 0 && row < 5 ? m_buttons[row] : nullptr; }

// An automatic plan is built after the popup has gone.
void SchemeSelectionDialog::ChooseAutomatic(AutoTreatmentPlanType type) {
  close();
  emit AutoGenerateScheme(type);
}

void SchemeSelectionDialog::ClickDistancingBtn() { ChooseAutomatic(VTypeDistalization); }
void SchemeSelectionDialog::ClickNotDistancingBtn() { ChooseAutomatic(NonVTypeDistalization); }
void SchemeSelectionDialog::ClickExtractionBtn() { ChooseAutomatic(LeapfrogExtraction); }
void SchemeSelectionDialog::ClickMExtractionBtn() { ChooseAutomatic(MTypeExtraction); }

// The default plan is made while the popup is still shown.
void SchemeSelectionDialog::ClickDefaultBtn() {
  emit CreateDefaultScheme();
  close();
}
