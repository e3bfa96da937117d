#include "cases/SchemeListFramelessWidget.h"

#include <QCloseEvent>
#include <QLabel>

#include "WorkbenchMessageBox.h"
#include "cases/SchemeListWidget.h"
#include "widgets/SubTitleBarWidget.h"

SchemeListFramelessWidget::SchemeListFramelessWidget(QWidget* parent)
    : FramelessWidget(parent),
      m_titleBar(new SubTitleBarWidget(WorkbenchText("submission records", "提交记录"), 0, this)),
      m_page(new SchemeListWidget) {
  SetTitleBar(m_titleBar);
  SetContentWidget(m_page);
  resize(640, 560);
  SetRoundedMask(8);
}

QString SchemeListFramelessWidget::Title() const {
  auto* title = m_titleBar->findChild<QLabel*>("TxtTitle");
  return title ? title->text() : QString();
}

void SchemeListFramelessWidget::LoadSchemeList() {
  // Set first: the requests wait in nested loops, during which a second show
  // request must find this window already taken.
  m_loaded = true;
  m_page->RequestSchemeData();
}

void SchemeListFramelessWidget::closeEvent(QCloseEvent* event) {
  m_loaded = false;
  FramelessWidget::closeEvent(event);
}
