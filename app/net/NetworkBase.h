#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

// One HTTP exchange of the request front, created for a call and destroyed
// when it returns. It owns its own network access manager, so nothing is
// shared between calls or threads.
class NetworkBase : public QObject {
  Q_OBJECT

 public:
  NetworkBase();
  ~NetworkBase() override;

  void SetRequestUrl(const QUrl& url);
  // TLS 1.2 or later, the server's certificate verified against the system's
  // trusted certificates and those of the file named by Setting/caFile.
  void SetSslConfiguration();
  void SetRawHeaders(const QMap<QByteArray, QByteArray>& headers);
  // The object-storage bucket words in text replies are rewritten only when
  // asked (REST replies); file downloads stay byte for byte.
  void SetRewriteBucketWords(bool rewrite) { m_rewriteBucketWords = rewrite; }

  // Synchronous exchange limited to `timeoutMs` in total. False on time-out.
  bool Send(int method, const QByteArray& body, int timeoutMs);
  // Synchronous plain GET; the limit counts from the last data received.
  bool Get(int inactivityMs);

  QByteArray GetReplyData() const { return m_replyData; }

 public slots:
  void onDownloadProgress();

 private:
  void OnReplyFinished();
  void AbortReply();

  QNetworkAccessManager m_manager;
  QNetworkRequest m_request;
  QPointer<QNetworkReply> m_reply;
  QByteArray m_replyData;
  QTimer m_timer;
  bool m_rewriteBucketWords = false;
};
