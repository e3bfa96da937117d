/*
 * Creates and connects the buttons of a title bar and builds their style sheets. The object names
 * set at creation are the same ones the style functions select by, so both must change together.
 * No images are set at creation; the bar calls the style functions for that.
 */
#include "widgets/TitleBarButtons.h"

#include <QPushButton>

namespace {

// Fills both markers in one pass and derives three image paths from one base name: "btnMinBtn"
// gives btnMinBtn_normal.svg, btnMinBtn_hover.svg and btnMinBtn_press.svg.
QString ButtonStyle(const QString& objectName, const QString& image) {
  return QString(
             "QPushButton#%1{min-width:48px;min-height:48px;border:none;image:url(:/images/%2_normal.svg);}"
             "QPushButton#%1:hover{image:url(:/images/%2_hover.svg);}"
             "QPushButton#%1:pressed{image:url(:/images/%2_press.svg);}")
      .arg(objectName, image);
}

}  // namespace

TitleBarButtons MakeTitleBarButtons(QWidget* bar, QWidget* window, std::function<void()> beforeClose) {
  TitleBarButtons buttons{new QPushButton(bar), new QPushButton(bar), new QPushButton(bar)};
  buttons.min->setObjectName("BtnMin");
  buttons.max->setObjectName("BtnMax");
  buttons.close->setObjectName("BtnClose");
  // The bar is the context object, so the connection ends when the bar is destroyed. The callback
  // is copied into the lambda and may be empty, and a null window is skipped.
  QObject::connect(buttons.close, &QPushButton::clicked, bar, [window, beforeClose] {
    if (beforeClose) beforeClose();
    if (window) window->close();
  });
  QObject::connect(buttons.min, &QPushButton::clicked, bar, [window] {
    if (window) window->showMinimized();
  });
  return buttons;
}

// `restore` picks the image set only; the click behaviour belongs to the bar.
void StyleMaxButton(QPushButton* button, bool restore) {
  button->setStyleSheet(ButtonStyle("BtnMax", restore ? "mainWindowTitleBarBtnRestore" : "mainWindowTitleBarBtnMax"));
}

void StyleCloseButton(QPushButton* button) {
  button->setStyleSheet(ButtonStyle("BtnClose", "mainWindowTitleBarBtnClose"));
}

void StyleMinButton(QPushButton* button) { button->setStyleSheet(ButtonStyle("BtnMin", "btnMinBtn")); }
