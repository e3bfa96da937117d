#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <functional>

class QWebEngineDownloadItem;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

// A page of the case server shown in one host: it lives in the host's own
// web-engine profile (so the token interceptor and the downloads are the
// host's alone), follows no link out of the server's pages and opens no new
// windows.
class CasePage : public QWebEnginePage {
  Q_OBJECT

 public:
  // Usually the view is the parent; the page owns its profile.
  explicit CasePage(QObject* parent);

  // Shows a page of the server in `view` (GET, no headers of its own).
  static void Load(QWebEngineView* view, const QUrl& url);
  // The view's page is one of the server's pages.
  static bool ShowsCasePages(const QWebEngineView* view);
  // Downloads of this host's pages ask for a file name with `caption`; a
  // cancelled choice cancels the download. Attached once per host.
  static void HandleDownloads(QWidget* host, QWebEngineProfile* profile, const QString& caption);

  // Save dialogs of the page downloads (tests answer them).
  using SaveChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested)>;
  static void SetSaveChooser(SaveChooser chooser);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
};
