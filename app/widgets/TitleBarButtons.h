#pragma once

#include <functional>

class QPushButton;
class QWidget;

// The minimise, maximise/restore and close buttons of the resizable title
// bars ("BtnMin", "BtnMax", "BtnClose"), 48 pixels, images by state.
struct TitleBarButtons {
  QPushButton* min;
  QPushButton* max;
  QPushButton* close;
};

// Creates the three buttons as children of the bar. Minimise minimises the
// window; close runs `beforeClose`, then closes the window. The maximise
// button is left to the bar.
TitleBarButtons MakeTitleBarButtons(QWidget* bar, QWidget* window, std::function<void()> beforeClose);

void StyleMaxButton(QPushButton* button, bool restore);
void StyleCloseButton(QPushButton* button);
void StyleMinButton(QPushButton* button);
