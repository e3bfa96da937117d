#pragma once

#include <QJsonObject>
#include <QString>

#include "widgets/FramelessDialog.h"

class DownloadTitleBarWidget;
class PopupTitleBarWidget;
class QStackedWidget;
class QWebChannel;
class QWebEngineView;
class WebCore;

// What the two production dialogs share: a first page of the case server,
// then the aligner production sheet with its download button. exec() gives 1
// when the sheet is closed, 0 when the first page is.
class ProductionPageDialog : public FramelessDialog {
  Q_OBJECT

 public:
  struct Texts {
    QString firstTitle;
    QString sheetTitle;
    QString downloadCaption;
  };
  ProductionPageDialog(const Texts& texts, const QSize& size, QWidget* parent);
  ~ProductionPageDialog() override;

  QWebEngineView* GetView() const { return m_view; }
  WebCore* GetWebCore() const { return m_webCore; }
  // 0 the first page's title, 1 the sheet's.
  int TitlePage() const;

 protected:
  // Keeps the case and the short name and shows the first page's title.
  void LoadFirstPage(const QString& caseId, const QString& patientNamePy, const QUrl& url);

 private slots:
  void slot_alignerCreateShow(QJsonObject object);
  void slot_ok_clicked();
  void slot_cancel_clicked();

 private:
  QStackedWidget* m_titleStack;
  PopupTitleBarWidget* m_firstTitle;
  DownloadTitleBarWidget* m_sheetTitle;
  QWebEngineView* m_view;
  WebCore* m_webCore;
  QWebChannel* m_channel;
  QString m_caseId;
  QString m_patientNamePy;
};
