/*
 * Builds the title and the grid of step buttons, and routes a click to Step with the move type
 * stored for that button. Derived constructors fill in captions and types afterwards, using the
 * same index order.
 */
#include "design/AdjustWidgetWithButton.h"

#include <QGridLayout>
#include <QLabel>

#include "widgets/StyledControls.h"

AdjustWidgetWithButton::AdjustWidgetWithButton(QWidget* parent) : QWidget(parent) {
  for (AdjustButton*& button : m_buttons) button = new AdjustButton;
  m_title = new QLabel;
  m_layout = new QGridLayout(this);
  setAttribute(Qt::WA_StyledBackground);

  m_layout->setHorizontalSpacing(12);
  m_layout->setVerticalSpacing(12);
  m_layout->setContentsMargins(20, 20, 20, 20);
  m_layout->addWidget(m_title, 0, 0, 1, 2);
  // Row 0 holds the title, so row 2 takes buttons 2 and 3.
  for (int row = 1; row <= 3; ++row) {
    m_layout->addWidget(m_buttons[2 * (row - 1)], row, 0);
    m_layout->addWidget(m_buttons[2 * (row - 1) + 1], row, 1);
  }

  m_title->setObjectName("txtTitle");
  m_title->setStyleSheet("QLabel#txtTitle{font-size:13px; color:#FFFFFF; font-weight:500; min-width:50px;}");

  // The type is read at click time, so a table filled by the derived constructor still counts.
  for (int k = 0; k < 6; ++k) connect(m_buttons[k], &QPushButton::clicked, this, [this, k] { Step(m_buttonTypes[k]); });
}

void AdjustWidgetWithButton::SetTitle(const QString& title) { m_title->setText(title); }

void AdjustWidgetWithButton::SetButtonTexts(const QString (&texts)[6]) {
  for (int k = 0; k < 6; ++k) m_buttons[k]->setText(texts[k]);
}
