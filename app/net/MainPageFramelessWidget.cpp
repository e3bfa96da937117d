/*
 * Holds the home page and its title bar in one rounded window and turns the page's signals into
 * window actions. closeParent(true) closes the window, closeParent(false) hides it, and openParent
 * goes through showWidget(), which resets the current case before the window appears.
 */
#include "net/MainPageFramelessWidget.h"

#include <QPainter>
#include <QStyleOption>

#include "CurrentCaseStore.h"
#include "net/LoginStyle.h"
#include "net/MainPageDialog.h"
#include "net/MainPageTitleBar.h"

MainPageFramelessWidget::MainPageFramelessWidget(QWidget* parent)
    : FramelessWidget(parent), m_titleBar(new MainPageTitleBar(this)), m_mainPage(new MainPageDialog(nullptr)) {
  setObjectName("MainPageFramelessWidget");
  // The picture is chosen once, when the window is built.
  setStyleSheet(LoginStyle::IsEnglish()
                    ? "QWidget#MainPageFramelessWidget{background-image: url(:/images/mainPageBackground_en.png);}"
                    : "QWidget#MainPageFramelessWidget{background-image: url(:/images/mainPageBackground.png);}");
  SetTitleBar(m_titleBar);
  SetContentWidget(m_mainPage);
  connect(m_mainPage, &MainPageDialog::closeParent, this, qOverload<bool>(&MainPageFramelessWidget::closeWidget));
  connect(m_mainPage, &MainPageDialog::openParent, this, &MainPageFramelessWidget::showWidget);
  resize(1440, 900);
  SetRoundedMask(12);
}

void MainPageFramelessWidget::closeWidget(bool close) {
  if (close)
    this->close();
  else
    hide();
}

void MainPageFramelessWidget::closeWidget() { hide(); }

void MainPageFramelessWidget::showWidget() {
  CurrentCaseStore::GetInstance().Reset();
  show();
}

// A plain QWidget subclass does not paint a style sheet background by itself; drawing PE_Widget
// through the style does it.
void MainPageFramelessWidget::paintEvent(QPaintEvent* event) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  QWidget::paintEvent(event);
}
