/*
 * Lays out six checkable lock buttons around two arch pictures and keeps their state as bits in a
 * mask. A click flips the button's bit, emits the lock change and then redraws both pictures,
 * whose resource names are built from the mask.
 */
#include "design/AIDentalArchWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace {

// The stretches keep a 24-pixel button in the middle of the wider picture column. The holder
// becomes the button's parent.
QWidget* Centred(QToolButton* button) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setSpacing(0);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  row->addWidget(button);
  row->addStretch();
  return holder;
}

}  // namespace

AIDentalArchWidget::AIDentalArchWidget(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(2);
  // The position in m_buttons is also the lock number in the signal and the bit in m_lockMask, so
  // the creation order matters.
  for (int i = 0; i < 6; ++i) {
    auto* button = new QToolButton;
    button->setObjectName(QString("btnLocker%1").arg(i));
    button->setCheckable(true);
    button->setStyleSheet(
        "QToolButton{ min-width:24px; max-width:24px; min-height:24px; max-height:24px; "
        "border-radius:6px;background-color:rgba(255, 255, 255, 0.07);} "
        "QToolButton:checked{background-color:rgba(0, 0, 0, 0.07);}");
    button->setIconSize(QSize(12, 14));
    button->setFixedSize(24, 24);
    UpdateLockerIcon(button);
    connect(button, &QToolButton::clicked, this, &AIDentalArchWidget::ClickLockerButton);
    m_buttons.push_back(button);
  }
  m_upper = new QLabel;
  m_upper->setObjectName("labUpperDentalArch");
  m_upper->setFixedSize(48, 48);
  m_lower = new QLabel;
  m_lower->setObjectName("labLowerDentalArch");
  m_lower->setFixedSize(48, 48);
  grid->addWidget(Centred(m_buttons[1]), 0, 1);
  grid->addWidget(m_buttons[0], 1, 0);
  grid->addWidget(m_upper, 1, 1);
  grid->addWidget(m_buttons[2], 1, 2);
  grid->addWidget(m_buttons[3], 2, 0);
  grid->addWidget(m_lower, 2, 1);
  grid->addWidget(m_buttons[5], 2, 2);
  grid->addWidget(Centred(m_buttons[4]), 3, 1);
  UpdateArchPictures();
}

// Finds the button through sender(), so a direct call does nothing. The button has already toggled
// when clicked arrives, and flipping the bit keeps the mask in step: button 4 takes it from 0 to
// 16, the next click back to 0.
void AIDentalArchWidget::ClickLockerButton(bool checked) {
  auto* sender = qobject_cast<QToolButton*>(QObject::sender());
  if (!sender) return;
  UpdateLockerIcon(sender);
  for (int i = 0; i < m_buttons.size(); ++i) {
    if (m_buttons[i] != sender) continue;
    m_lockMask ^= 1 << i;
    emit dentalArchLockedStauts(i, checked);
    break;
  }
  UpdateArchPictures();
}

void AIDentalArchWidget::ResetLockers() {
  for (int i = 0; i < m_buttons.size(); ++i) {
    // The bit is flipped only for a checked button, so this test must come before setChecked.
    // setChecked does not emit clicked, so ClickLockerButton does not run.
    if (m_buttons[i]->isChecked()) m_lockMask ^= 1 << i;
    m_buttons[i]->setChecked(false);
    UpdateLockerIcon(m_buttons[i]);
  }
  UpdateArchPictures();
}

void AIDentalArchWidget::UpdateLockerIcon(QToolButton* button) {
  button->setIcon(
      QIcon(button->isChecked() ? ":/images/imageDentalArchLock.svg" : ":/images/imageDentalArchUnlock.svg"));
}

// Writes one digit for each of three locks from `first` on, 0 for locked and 1 for open. With only
// lock 1 set the mask is 2, and the upper name ends in UpperDentalArch101.svg while the lower ends
// in 111.svg.
QString AIDentalArchWidget::PictureName(const char* jaw, int first) const {
  QString digits;
  for (int i = first; i < first + 3; ++i) digits += (m_lockMask >> i) & 1 ? '0' : '1';
  return QString(":/images/imageAIAlign%1DentalArch%2.svg").arg(jaw, digits);
}

QString AIDentalArchWidget::UpperPictureName() const { return PictureName("Upper", 0); }
QString AIDentalArchWidget::LowerPictureName() const { return PictureName("Lower", 3); }

void AIDentalArchWidget::UpdateArchPictures() {
  m_upper->setPixmap(QIcon(UpperPictureName()).pixmap(48, 48));
  m_lower->setPixmap(QIcon(LowerPictureName()).pixmap(48, 48));
}
