/*
 * Builds a fixed-size popup with two gap buttons in a rounded frame and an arrow image at its
 * right edge. A click on either button leaves as the same signal carrying that button's arch type;
 * the popup neither applies the choice nor closes itself.
 */
#include "design/NewAiDentalArchMenu.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NewAiDentalArchMenu::NewAiDentalArchMenu(QWidget* parent) : QWidget(parent) {
  setObjectName("NewAiDentalArchMenuClass");
  // The height follows from the parts: 12 margin + 38 button + 12 spacing + 38 button + 12 margin
  // = 112. Changing a button height or a margin means changing this too.
  setFixedSize(150, 112);
  setAttribute(Qt::WA_StyledBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet("QWidget#NewAiDentalArchMenuClass{background:transparent;}");
  auto* row = new QHBoxLayout(this);
  row->setSpacing(0);
  row->setContentsMargins(0, 0, 0, 0);
  auto* frame = new QFrame;
  frame->setObjectName("mainFrame");
  frame->setStyleSheet(
      "QFrame#mainFrame{border-radius:10px;background-color:#2A3843;}"
      "QPushButton{min-height:38px;max-height:38px;border:none;border-radius:8px;"
      "background-color:rgba(255, 255, 255, 0.07);color:#FFFFFF;font-size:14px;}"
      "QPushButton:hover{background-color:rgba(255, 255, 255, 0.17);}"
      "QPushButton:pressed{background-color:rgba(255, 255, 255, 0.03);}");
  auto* buttons = new QVBoxLayout(frame);
  buttons->setSpacing(12);
  buttons->setContentsMargins(12, 12, 12, 12);
  // The click handler copies type because this helper's arguments are gone by the time a button is
  // clicked.
  auto button = [&](const char* name, const char* caption, AI_ARCHTYPE type) {
    auto* b = new QPushButton(QCoreApplication::translate("NewAiDentalArchMenuClass", caption));
    b->setObjectName(name);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, type] { emit SelectAIArchTpye(type); });
  };
  button("btnReserveGap", "预留间隙", RESERVE_GAP);
  button("btnCloseGap", "关闭间隙", CLOSE_GAP);
  row->addWidget(frame);
  auto* point = new QLabel;
  point->setObjectName("labPoint");
  point->setFixedSize(9, 8);
  point->setPixmap(QPixmap(":/images/ico_right_arrow.svg"));
  row->addWidget(point);
}
