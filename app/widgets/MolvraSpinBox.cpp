/*
 * Keeps the number only as text in the line edit. An arrow click parses that text, adds or
 * subtracts the step, applies one bound and writes the result back through Show(). TextChanged is
 * emitted for arrow clicks and Enter but not by SetValue(), SetText() or Clear(), so a receiver
 * can update the box without being called back.
 */
#include "widgets/MolvraSpinBox.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

MolvraSpinBox::MolvraSpinBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("MolvraSpinBox");
  setStyleSheet(
      "QWidget#MolvraSpinBox{background:rgba(0, 0, 0, 0.07);border-radius:4px;}"
      "QPushButton#BtnUp{border:none;image:url(:/images/imageUpArrow.svg);}"
      "QPushButton#BtnDown{border:none;image:url(:/images/imageDownArrow.svg);}"
      "QLineEdit#Input{border:none;background:transparent;color:#FFFFFF;font-size:13px;}");
  setFixedSize(85, 35);

  outerLayout_ = new QHBoxLayout(this);
  outerLayout_->setSpacing(6);
  outerLayout_->setContentsMargins(6, 6, 6, 6);
  input_ = new QLineEdit(this);
  input_->setObjectName("Input");
  // With a validator, QLineEdit emits returnPressed only for acceptable input, so Enter on an
  // empty field reports nothing.
  input_->setValidator(new QDoubleValidator(input_));
  outerLayout_->addWidget(input_);

  innerLayout_ = new QVBoxLayout;
  innerLayout_->setSpacing(0);
  innerLayout_->setContentsMargins(0, 0, 0, 0);
  up_ = new QPushButton(this);
  up_->setObjectName("BtnUp");
  up_->setFixedSize(12, 8);
  down_ = new QPushButton(this);
  down_->setObjectName("BtnDown");
  down_->setFixedSize(12, 8);
  innerLayout_->addWidget(up_);
  innerLayout_->addStretch();
  innerLayout_->addWidget(down_);
  outerLayout_->addLayout(innerLayout_);

  connect(input_, &QLineEdit::returnPressed, this, &MolvraSpinBox::PressEnterKey);
  connect(up_, &QPushButton::clicked, this, &MolvraSpinBox::ClickBtnUp);
  connect(down_, &QPushButton::clicked, this, &MolvraSpinBox::ClickBtnDown);
}

// The number is formatted as a double, so 3 shows as 3.00.
void MolvraSpinBox::SetValue(int value) { input_->setText(QString::number(value, 'f', 2)); }
void MolvraSpinBox::SetValue(double value) { input_->setText(QString::number(value, 'f', 2)); }
// From its first digits: a long text (a block's six decimals) would show only its tail.
void MolvraSpinBox::SetText(const std::string& text) {
  input_->setText(QString::fromStdString(text));
  input_->setCursorPosition(0);
}
void MolvraSpinBox::Clear() { input_->clear(); }
QString MolvraSpinBox::Text() const { return input_->text(); }

// Rounding to two decimals also changes the value the next click starts from: 1.234567 plus 1 is
// kept as 2.23.
void MolvraSpinBox::Show(double value) {
  const QString text = QString::number(value, 'f', 2);
  input_->setText(text);
  emit TextChanged(text);
}

void MolvraSpinBox::ClickBtnUp() {
  // Text that is no number, or none at all, counts as 0. With a maximum of 5 and a step of 1, 4.50
  // becomes 5.50 and is cut to 5.00.
  double value = input_->text().toDouble() + step_;
  if (maximum_ != 100.0) value = std::min(maximum_, value);
  Show(value);
}

void MolvraSpinBox::ClickBtnDown() {
  // Only the lower bound is applied here: with a minimum of 0, 0.40 less 1 gives 0.00.
  double value = input_->text().toDouble() - step_;
  if (minimum_ != -100.0) value = std::max(minimum_, value);
  Show(value);
}

void MolvraSpinBox::PressEnterKey() { emit TextChanged(input_->text()); }
