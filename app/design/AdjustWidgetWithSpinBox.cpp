/*
 * Lays out captions and spin boxes under a title and connects each box to the slot of its row.
 * Derived panels supply the caption texts and implement the slots, while values travel the other
 * way through SetValues. The grid stays reachable for derived classes, which can add columns to
 * the right.
 */
#include "design/AdjustWidgetWithSpinBox.h"

#include <QGridLayout>
#include <QLabel>

#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"

AdjustWidgetWithSpinBox::AdjustWidgetWithSpinBox(QWidget* parent) : QWidget(parent) {
  for (MolvraLabel*& caption : m_captions) caption = new MolvraLabel(QString());
  for (MolvraSpinBox*& box : m_spinBoxes) box = new MolvraSpinBox;
  m_layout = new QGridLayout(this);
  m_title = new QLabel;

  m_layout->setVerticalSpacing(12);
  m_layout->setHorizontalSpacing(12);
  m_layout->setContentsMargins(20, 20, 20, 20);
  // Column 1 stays empty: it only adds one spacing between caption and box.
  m_layout->setColumnStretch(1, 0);
  m_layout->addWidget(m_title, 0, 0);
  // Grid rows start at 1 below the title while the arrays start at 0: row 3 shows caption 2 and
  // spin box 2.
  for (int row = 1; row <= 3; ++row) {
    m_spinBoxes[row - 1]->setFixedWidth(80);
    m_layout->addWidget(m_captions[row - 1], row, 0);
    m_layout->addWidget(m_spinBoxes[row - 1], row, 2);
  }

  m_title->setObjectName("txtTitle");
  m_title->setStyleSheet("QLabel#txtTitle{font-size:13px; font-weight:500; color:#FFFFFF;}");

  // The slots are pure here, but the call is virtual and is resolved when the signal arrives, by
  // which time the derived object is complete.
  connect(m_spinBoxes[0], &MolvraSpinBox::TextChanged, this, &AdjustWidgetWithSpinBox::FirstSpinBoxTextChanged);
  connect(m_spinBoxes[1], &MolvraSpinBox::TextChanged, this, &AdjustWidgetWithSpinBox::SecondSpinBoxTextChanged);
  connect(m_spinBoxes[2], &MolvraSpinBox::TextChanged, this, &AdjustWidgetWithSpinBox::ThirdSpinBoxTextChanged);
}

void AdjustWidgetWithSpinBox::SetValues(const std::string& first, const std::string& second, const std::string& third) {
  m_spinBoxes[0]->SetText(first);
  m_spinBoxes[1]->SetText(second);
  m_spinBoxes[2]->SetText(third);
}

void AdjustWidgetWithSpinBox::ClearValues() {
  for (MolvraSpinBox* box : m_spinBoxes) box->Clear();
}
