#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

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
  // A reply longer than ReplyLimit::kMaxJsonReplyBytes is refused whole.
  bool Send(int method, const QByteArray& body, int timeoutMs);
  // Receives the body of a plain GET piece by piece; false stops the transfer.
  using Sink = std::function<bool(const QByteArray& piece)>;
  // Synchronous plain GET; the limit counts from the last data received. A
  // body longer than `maxBytes` is refused whole. With a sink the body goes
  // there as it arrives (nothing is kept here); true only when all of a
  // successful reply reached it.
  bool Get(int inactivityMs, qint64 maxBytes, const Sink& sink = Sink());

  QByteArray GetReplyData() const { return m_replyData; }
  // The last reply was refused for its size.
  bool TooLarge() const { return m_tooLarge; }
  // Why the last reply brought no body, in its own terms: its HTTP status
  // and reason, or the network error. Empty when it was usable or timed out.
  QString Failure() const { return m_failure; }

 public slots:
  void onDownloadProgress();

 private:
  // False when the reply brought no usable body.
  bool OnReplyFinished();
  void AbortReply();
  void PassToSink();

  QNetworkAccessManager m_manager;
  QNetworkRequest m_request;
  QPointer<QNetworkReply> m_reply;
  QByteArray m_replyData;
  QTimer m_timer;
  bool m_rewriteBucketWords = false;
  bool m_tooLarge = false;
  QString m_failure;
  Sink m_sink;
  bool m_sinkFailed = false;
  qint64 m_sunkBytes = 0;
};
