#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkReply;

namespace update {

// One HTTP exchange, waited for in a local event loop. Plain HTTP goes only to
// a loopback host or where Setting/allowPlainHttp allows it; otherwise HTTPS
// with the peer verified (TLS 1.2 or later, Setting/caFile trusted too). No
// redirects are followed. A body is read up to a limit and is empty on any
// failure, so nothing partial is ever returned.
class NetworkBase : public QObject {
  Q_OBJECT

 public:
  // Server replies are small; anything larger is refused.
  static constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;
  static constexpr int kDefaultTimeoutMs = 60000;

  explicit NetworkBase(QObject* parent = nullptr);

  // A text is a URL of its own only when it starts with "http://" or "https://".
  static bool IsAbsoluteUrl(const QString& text);
  // True for "localhost" and every loopback address.
  static bool IsLoopbackHost(const QString& host);
  // The URL without its query, for the log (signed URLs carry their token there).
  static QString LoggableUrl(const QUrl& url);

  void SetRequestUrl(const QString& pathOrUrl, bool https, bool withPort);
  void SetSslConfiguration();
  void SetRawHeaders(const QMap<QString, QString>& headers);
  // Method codes: 0 GET, 1 POST, 2 PUT, 3 DELETE.
  void Send(int method, const QByteArray& body);
  // GET with percent progress; the time limit counts from the last progress.
  // A body longer than `maxBytes` (when >= 0) is cut off and the download fails.
  void Download(qint64 maxBytes = -1);
  QByteArray GetReplyData() const { return m_replyData; }
  QUrl GetUrl() const { return m_request.url(); }

  // Tests shorten the limit.
  static void SetTimeoutForTesting(int milliseconds);

 signals:
  void triggerOnDownloadProgress(qint64 precent);

 public slots:
  void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);

 private:
  // False when the transport rule refuses the URL.
  bool TransportAllowed() const;
  void ReadReply();
  void Wait(qint64 maxBytes, bool download);

  QNetworkRequest m_request;
  QNetworkAccessManager m_manager;
  QPointer<QNetworkReply> m_reply;
  QByteArray m_replyData;
  QTimer m_timer;
  qint64 m_maxBytes = kMaxReplyBytes;
  bool m_tooLong = false;
  bool m_urlValid = false;
};

}  // namespace update
