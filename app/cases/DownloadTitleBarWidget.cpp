/*
 * Builds a title bar with a title on the left, a download button in the middle and a close button
 * on the right. A click on download is only passed on as a signal, so the owner does the work. A
 * click on close emits its signal and then closes the window passed to the constructor.
 */
#include "cases/DownloadTitleBarWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "IniSetting.h"

DownloadTitleBarWidget::DownloadTitleBarWidget(QWidget* window)
    : TitleBarWidget(window),
      m_title(new QLabel(this)),
      m_download(new QPushButton(this)),
      m_close(new QPushButton(this)) {
  setObjectName("PopupTitleBarWidget");
  // Without this attribute a plain QWidget subclass does not paint the background given in its
  // style sheet.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("QWidget#PopupTitleBarWidget{background-color:#F4F4F4;max-height:58px;height:58px;}");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(20, 12, 10, 12);
  layout->setSpacing(24);
  m_title->setObjectName("titleContent");
  m_title->setStyleSheet("QLabel#titleContent{font-size:16px;font-weight:400;line-height:22px;color:#000000;}");
  m_download->setObjectName("btnDownload");
  m_download->setStyleSheet(
      "QPushButton#btnDownload{min-width:80px;max-width:80px;min-height:34px;max-height:34px;border:1px solid #D9D9D9;"
      "border-radius:5px;font-size:16px;color:#646464;}"
      "QPushButton#btnDownload:hover,QPushButton#btnDownload:pressed{border:1px solid #C8C8C8;color:#323232;}");
  m_download->setText(IniSetting::GetLanguage() == 1 ? QString("download") : QString::fromUtf8("下载"));
  m_close->setObjectName("btnClose");
  m_close->setStyleSheet(
      "QPushButton#btnClose{min-width:34px;max-width:34px;min-height:34px;max-height:34px;border:none;"
      "image:url(:/images/ico_popup_close.svg);}");
  layout->addWidget(m_title);
  layout->addStretch(1);
  layout->addWidget(m_download);
  // Equal stretches on both sides share the free space and keep the download button between title
  // and close button.
  layout->addStretch(1);
  layout->addWidget(m_close);
  adjustSize();
  connect(m_download, &QPushButton::clicked, this, &DownloadTitleBarWidget::triggerOnDownload);
  connect(m_close, &QPushButton::clicked, this, [this] {
    // Listeners are told before the window closes and can still use it.
    emit triggerOnClosed();
    if (window_) window_->close();
  });
}

void DownloadTitleBarWidget::SetTitle(const QString& title) { m_title->setText(title); }
