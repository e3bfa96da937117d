/*
 * Draws a tooth tile with a picture and a number and turns a still left click into a select or
 * remove signal. Two integers, enabled and active, decide the whole look, and RefreshLook derives
 * it from them after every change. Press and release work as a pair: the press stores its position
 * and the release compares against it.
 */
#include "design/CuteHatButton.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/IconPixmap.h"

namespace {
// Indexed by icon kind, in the same order as the active icons below.
const char* const kNormalIcons[3] = {":/images/ico_cutting_teeth_cute_hat_normal.svg",
                                     ":/images/ico_cutting_teeth_cute_hat_2_normal.svg",
                                     ":/images/ico_molar_teeth_cute_hat_normal.svg"};
const char* const kActiveIcons[3] = {":/images/ico_cutting_teeth_cute_hat_active.svg",
                                     ":/images/ico_cutting_teeth_cute_hat_2_active.svg",
                                     ":/images/ico_molar_teeth_cute_hat_active.svg"};
const char kTileStyle[] = "QFrame#cuteHatFrame{border-radius:6px;background-color:%1;}";
}  // namespace

// A kind outside 0 to 2 falls back to 0, which keeps every later use of m_iconKind inside the
// three-entry arrays. The tooth number is not checked.
CuteHatButton::CuteHatButton(int iconKind, int toothNum, QWidget* parent)
    : QWidget(parent), m_iconKind(iconKind < 0 || iconKind > 2 ? 0 : iconKind), m_toothNum(toothNum) {
  BuildForm();
  setAttribute(Qt::WA_StyledBackground);
  for (int k = 0; k < 3; ++k) {
    m_normal[k] = IconPixmap(kNormalIcons[k], 12, 12);
    m_activePictures[k] = IconPixmap(kActiveIcons[k], 12, 12);
  }
  m_icon->setPixmap(m_normal[m_iconKind]);
  m_toothLabel->setText(QString::number(toothNum));
  setObjectName("CuteHatButton");
  setStyleSheet("QWidget#CuteHatButton{background:transparent;min-width:40px;min-height:40px;}");
  RefreshLook();
  adjustSize();
}

// The tile with its picture and number; the remove mark sits on its top edge.
void CuteHatButton::BuildForm() {
  resize(94, 64);
  setMinimumSize(40, 40);
  m_removeMark = new QPushButton(this);
  m_removeMark->setObjectName("btnRemoveCuteHat");
  // The mark covers x 30 to 40 and y 0 to 8, while the tile starts at 2 and ends at 38, so the two
  // overlap at the tile's top right corner.
  m_removeMark->setGeometry(30, 0, 10, 8);
  m_removeMark->setMaximumSize(10, 8);
  m_removeMark->setIcon(QIcon(":/images/ico_remove_cute_hat.svg"));
  m_removeMark->setIconSize(QSize(10, 8));
  m_removeMark->setStyleSheet(
      "QPushButton{background:transparent;border:none;background-image:url(:/images/ico_remove_cute_hat.svg);"
      "background-position:center;background-repeat:no-repeat;}");
  m_frame = new QFrame(this);
  m_frame->setObjectName("cuteHatFrame");
  m_frame->setFrameShape(QFrame::StyledPanel);
  m_frame->setFrameShadow(QFrame::Raised);
  m_frame->setGeometry(2, 2, 36, 36);
  auto* layout = new QVBoxLayout(m_frame);
  layout->setSpacing(4);
  layout->setContentsMargins(4, 4, 4, 4);
  m_icon = new QLabel(m_frame);
  m_icon->setObjectName("labIcon");
  m_icon->setAlignment(Qt::AlignCenter);
  m_toothLabel = new QLabel(m_frame);
  m_toothLabel->setObjectName("labToothNum");
  m_toothLabel->setAlignment(Qt::AlignCenter);
  m_toothLabel->setStyleSheet("color:#FFFFFF;font-size:11px;font-weight:400;line-height:12px;");
  layout->addWidget(m_icon);
  layout->addWidget(m_toothLabel);
  m_frame->raise();
  // Raised after the tile, or the tile would cover the part of the mark that overlaps it.
  m_removeMark->raise();
}

void CuteHatButton::RefreshLook() {
  // Both flags must be exactly 1. Disabling leaves m_active alone, so an active button with enable
  // 0 looks normal and gets its active look back with SetEnable(1).
  const bool shown = m_enable == 1 && m_active == 1;
  m_frame->setStyleSheet(QString(kTileStyle).arg(shown ? "#4186AA" : "#27313a"));
  m_icon->setPixmap(shown ? m_activePictures[m_iconKind] : m_normal[m_iconKind]);
  m_removeMark->setVisible(shown);
}

void CuteHatButton::SetActive(int active) {
  // No signal is sent from here, so code can set the state without it being reported as a user's
  // choice.
  m_active = active;
  RefreshLook();
}

void CuteHatButton::SetEnable(int enable) {
  m_enable = enable;
  RefreshLook();
}

void CuteHatButton::mousePressEvent(QMouseEvent* event) {
  // Stored even while disabled; the release handler is what checks m_enable.
  if (event->button() == Qt::LeftButton) m_pressPoint = event->pos();
}

// Only a click without movement counts: a drag over the grid adds nothing.
void CuteHatButton::mouseReleaseEvent(QMouseEvent* event) {
  // The positions must be equal to the pixel: a press at (10, 10) released at (11, 10) is dropped.
  if (event->button() != Qt::LeftButton || event->pos() != m_pressPoint || m_enable != 1) return;
  if (m_active == 1) {
    // The signal goes out before the state flips, so a directly connected slot still reads the old
    // GetActive(). A SetActive call made in that slot is overwritten by the next line.
    emit triggerOnRemoveCuteHat(m_toothNum);
    m_active = 0;
  } else {
    emit triggerOnSelectCuteHat(m_toothNum);
    m_active = 1;
  }
  // Needed because m_active was set directly above, without going through SetActive.
  RefreshLook();
}
