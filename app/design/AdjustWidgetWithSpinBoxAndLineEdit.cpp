/*
 * Extends the spin-box grid to the right with a second spin box and a read-only value per row. The
 * base constructor has already filled columns 0 to 2, so this one continues from column 3 in the
 * same layout. Edits in the right-hand boxes go to three further pure slots, and SetValues fills
 * both halves together.
 */
#include "design/AdjustWidgetWithSpinBoxAndLineEdit.h"

#include <QGridLayout>
#include <QSpacerItem>

#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"

AdjustWidgetWithSpinBoxAndLineEdit::AdjustWidgetWithSpinBoxAndLineEdit(QWidget* parent)
    : AdjustWidgetWithSpinBox(parent) {
  m_firstColumnText = new MolvraLabel(QString());
  m_secondColumnText = new MolvraLabel(QString());
  for (int k = 0; k < 3; ++k) {
    m_rightSpinBoxes[k] = new MolvraSpinBox;
    m_valueLabels[k] = new MolvraLabel(QString());
  }
  // A fixed gap 10 pixels wide separates the two halves; the layout takes ownership of the spacer.
  m_layout->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
  // The headers share row 0 with the title and stand above the columns they describe.
  m_layout->addWidget(m_firstColumnText, 0, 4);
  m_layout->addWidget(m_secondColumnText, 0, 5);
  for (int row = 1; row <= 3; ++row) {
    MolvraSpinBox* box = m_rightSpinBoxes[row - 1];
    box->setFixedWidth(80);
    // Set for the right-hand boxes alone; the left ones keep the step they were created with.
    box->SetStep(0.1);
    m_valueLabels[row - 1]->setFixedSize(48, 30);
    m_layout->addWidget(box, row, 4);
    m_layout->addWidget(m_valueLabels[row - 1], row, 5);
  }
  // The style sheets below select by these names, so a rename has to be made in both places.
  m_firstColumnText->setObjectName("mFirstColumnText");
  m_secondColumnText->setObjectName("mSecondColumnText");
  m_firstColumnText->setStyleSheet(
      "QLabel#mFirstColumnText{color:rgba(255, 255, 255, 0.37);font-size: 10px;font-weight: 400;}");
  m_secondColumnText->setStyleSheet(
      "QLabel#mSecondColumnText{color:rgba(255, 255, 255, 0.37);font-size: 10px;font-weight: 400;}");

  // No meta-object of its own: the slots are reached through member pointers.
  connect(m_rightSpinBoxes[0], &MolvraSpinBox::TextChanged, this,
          &AdjustWidgetWithSpinBoxAndLineEdit::FourthSpinBoxTextChanged);
  connect(m_rightSpinBoxes[1], &MolvraSpinBox::TextChanged, this,
          &AdjustWidgetWithSpinBoxAndLineEdit::FifthSpinBoxTextChanged);
  connect(m_rightSpinBoxes[2], &MolvraSpinBox::TextChanged, this,
          &AdjustWidgetWithSpinBoxAndLineEdit::SixthSpinBoxTextChanged);
}

void AdjustWidgetWithSpinBoxAndLineEdit::SetValues(const std::string& first, const std::string& second,
                                                   const std::string& third, const std::string& fourth,
                                                   const std::string& fifth, const std::string& sixth,
                                                   const std::string& seventh, const std::string& eighth,
                                                   const std::string& ninth) {
  // The base name is required, because the nine-text overload hides the three-text one in this
  // class. Row 1 ends up with the first, fourth and seventh text.
  AdjustWidgetWithSpinBox::SetValues(first, second, third);
  m_rightSpinBoxes[0]->SetText(fourth);
  m_rightSpinBoxes[1]->SetText(fifth);
  m_rightSpinBoxes[2]->SetText(sixth);
  m_valueLabels[0]->setText(QString::fromStdString(seventh));
  m_valueLabels[1]->setText(QString::fromStdString(eighth));
  m_valueLabels[2]->setText(QString::fromStdString(ninth));
}
