#pragma once

#include "widgets/TitleBarWidget.h"

class QLabel;
class QPushButton;

// The title bar of the aligner production sheet: its title, the download
// button and the close button of the window given to it.
class DownloadTitleBarWidget : public TitleBarWidget {
  Q_OBJECT

 public:
  explicit DownloadTitleBarWidget(QWidget* window);

  void SetTitle(const QString& title);

 signals:
  void triggerOnClosed();
  void triggerOnDownload();

 private:
  QLabel* m_title;
  QPushButton* m_download;
  QPushButton* m_close;
};
