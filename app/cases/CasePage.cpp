/*
 * Confines a web view to the case server's pages and gives each page a profile of its own.
 * Main-frame navigation is checked against the server's origin, new windows are refused, and
 * downloads go through a save dialog or the installed chooser.
 */
#include "cases/CasePage.h"

#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QWebEngineDownloadItem>
#include <QWebEngineHttpRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include "cases/CasePageUrl.h"
#include "cases/CustomWebEngineUrlRequestInterceptor.h"

namespace {

// One chooser serves all hosts; while it is empty the file dialog is used.
CasePage::SaveChooser& Chooser() {
  static CasePage::SaveChooser chooser;
  return chooser;
}

QWebEngineProfile* NewProfile() {
  auto* profile = new QWebEngineProfile;
  // The interceptor lives as long as the profile that calls it.
  profile->setUrlRequestInterceptor(new CustomWebEngineUrlRequestInterceptor(profile));
  return profile;
}

}  // namespace

CasePage::CasePage(QObject* parent) : QWebEnginePage(NewProfile(), parent) {
  // As a child the profile goes after the page is gone, as the engine needs.
  profile()->setParent(this);
}

void CasePage::SetSaveChooser(SaveChooser chooser) { Chooser() = std::move(chooser); }

void CasePage::Load(QWebEngineView* view, const QUrl& url) {
  QWebEngineHttpRequest request(url, QWebEngineHttpRequest::Get);
  view->load(request);
}

bool CasePage::ShowsCasePages(const QWebEngineView* view) {
  // A null view, or one without a page, counts as not showing the server.
  return view && view->page() && IsCasePagesOrigin(view->page()->url());
}

bool CasePage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  // Embedded frames may load from elsewhere. The blank page is let through because views start on
  // it before a real address is loaded.
  if (!isMainFrame || IsCasePagesOrigin(url) || url == QUrl("about:blank")) return true;
  qWarning().noquote() << "case page: refused to leave the case server's pages for"
                       << url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
  return false;
}

QWebEnginePage* CasePage::createWindow(WebWindowType) {
  qWarning() << "case page: a new window was refused";
  // A null page tells the engine that no window was made.
  return nullptr;
}

void CasePage::HandleDownloads(QWidget* host, QWebEngineProfile* profile, const QString& caption) {
  // With the host as context the connection ends when the host is destroyed, so the captured
  // pointer stays valid in the handler.
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, host, [host, caption](QWebEngineDownloadItem* item) {
    const QString suggested = item->downloadDirectory() + "/" + item->downloadFileName();
    const QString name = Chooser() ? Chooser()(host, caption, suggested)
                                   : QFileDialog::getSaveFileName(host, caption, suggested, QString());
    if (name.isEmpty()) {
      item->cancel();
      return;
    }
    const QFileInfo target(name);
    item->setDownloadDirectory(target.absolutePath());
    // Folder and file name must be set before accept, after which the engine no longer lets them
    // change.
    item->setDownloadFileName(target.fileName());
    qDebug() << "page download to" << name << "format" << item->savePageFormat();
    item->accept();
  });
}
