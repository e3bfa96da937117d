/*
 * Runs one HTTP request to its end behind a blocking call. The URL, TLS settings and headers must
 * be set first; Send or Get then starts the transfer and spins a local event loop until the
 * manager reports the end or a timer fires. A timer still active after the loop means that the
 * reply came in time. OnReplyFinished then judges size, status and error and keeps the body, or
 * with a sink checks that all of it was passed on.
 */
#include "net/NetworkBase.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "net/LocalWait.h"
#include "net/NetLog.h"
#include "net/NetworkSettings.h"
#include "net/ReplyLimit.h"

NetworkBase::NetworkBase() {
  // Redirects are never followed: the Authorization header must not travel
  // to whatever host a reply names.
  m_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
}

NetworkBase::~NetworkBase() { AbortReply(); }

void NetworkBase::SetRequestUrl(const QUrl& url) {
  m_request.setUrl(url);
  qDebug().noquote() << "request url:" << NetLog::RedactUrl(url);
}

void NetworkBase::SetSslConfiguration() { m_request.setSslConfiguration(NetworkSettings::VerifiedTlsConfiguration()); }

void NetworkBase::SetRawHeaders(const QMap<QByteArray, QByteArray>& headers) {
  for (auto it = headers.cbegin(); it != headers.cend(); ++it) m_request.setRawHeader(it.key(), it.value());
}

// True means only that a reply came in time: the result of OnReplyFinished is dropped, so an HTTP
// error also returns true. Callers tell the cases apart by Failure(), TooLarge() and
// GetReplyData(). The body is used for methods 1 and 2 alone.
bool NetworkBase::Send(int method, const QByteArray& body, int timeoutMs) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.setInterval(timeoutMs);
  QEventLoop loop;
  connect(&m_manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
  connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);

  switch (method) {
    case 0:
      m_reply = m_manager.get(m_request);
      break;
    case 1:
      m_reply = m_manager.post(m_request, body);
      break;
    case 2:
      m_reply = m_manager.put(m_request, body);
      break;
    case 3:
      m_reply = m_manager.deleteResource(m_request);
      break;
    default:
      return false;
  }
  ReplyLimit::Watch(m_reply, ReplyLimit::kMaxJsonReplyBytes);
  timer.start();
  {
    const LocalWaitScope counted;
    // The loop goes on handling this thread's events, so other slots can run before Send returns.
    loop.exec();
  }

  // abort() emits finished itself, so the local loop is disconnected before the reply is aborted.
  if (!timer.isActive()) {
    disconnect(&m_manager, nullptr, &loop, nullptr);
    AbortReply();
    return false;
  }
  timer.stop();
  OnReplyFinished();
  return true;
}

// The timer is a member here, unlike in Send, because onDownloadProgress restarts it. With a limit
// of 10000 ms a download may take many minutes, as long as no gap in its progress reaches ten
// seconds.
bool NetworkBase::Get(int inactivityMs, qint64 maxBytes, const Sink& sink) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(inactivityMs);
  m_sink = sink;
  m_sinkFailed = false;
  m_sunkBytes = 0;
  QEventLoop loop;
  connect(&m_manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
  connect(&m_timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  m_reply = m_manager.get(m_request);
  connect(m_reply.data(), &QNetworkReply::downloadProgress, this, &NetworkBase::onDownloadProgress);
  ReplyLimit::Watch(m_reply, maxBytes);
  if (m_sink) connect(m_reply.data(), &QNetworkReply::readyRead, this, &NetworkBase::PassToSink);
  m_timer.start();
  {
    const LocalWaitScope counted;
    loop.exec();
  }

  if (!m_timer.isActive()) {
    disconnect(&m_manager, nullptr, &loop, nullptr);
    AbortReply();
    qDebug() << "timeout";
    return false;
  }
  m_timer.stop();
  return OnReplyFinished();
}

void NetworkBase::PassToSink() {
  if (!m_reply || m_sinkFailed) return;
  // An error page is never written where the body belongs.
  const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Status 0 means that the reply carries no HTTP status and is let through. The bytes of an error
  // reply stay unread, and OnReplyFinished turns it into a failure.
  if (status != 0 && (status < 200 || status >= 300)) return;
  const QByteArray piece = m_reply->readAll();
  m_sunkBytes += piece.size();
  if (!m_sink(piece)) {
    m_sinkFailed = true;
    // The abort finishes the reply and so ends the loop in Get without waiting for the timer.
    m_reply->abort();
  }
}

void NetworkBase::onDownloadProgress() {
  // Only a running timer is restarted. Progress arriving after the time-out would otherwise make
  // it active again, and Get would take the stalled transfer for a finished one.
  if (m_timer.isActive()) m_timer.start();
}

void NetworkBase::AbortReply() {
  if (!m_reply) return;
  // Cuts the slots of this object off first, so that abort() cannot call back into the progress or
  // sink handling.
  m_reply->disconnect(this);
  m_reply->abort();
  m_reply->deleteLater();
  m_reply = nullptr;
}

bool NetworkBase::OnReplyFinished() {
  QNetworkReply* reply = m_reply.data();
  // The member is cleared at once, so the destructor does not abort a reply that is already
  // finished and waiting for deleteLater().
  m_reply = nullptr;
  m_failure.clear();
  if (!reply) return false;
  reply->deleteLater();
  // Size is tested before the error, so a refused reply is told by TooLarge() and leaves Failure()
  // empty.
  m_tooLarge = ReplyLimit::Exceeded(reply);
  if (m_tooLarge) {
    qWarning().noquote() << "reply refused: larger than its bound";
    return false;
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A redirect or any other status outside 2xx is no usable reply either.
  const bool httpOk = status == 0 || (status >= 200 && status < 300);
  if (reply->error() != QNetworkReply::NoError || !httpOk) {
    qDebug().noquote() << QString::asprintf("statusCodeV = %d, QNetworkReply::error = %d", status,
                                            static_cast<int>(reply->error()));
    // Qt's own text of an HTTP error carries the whole URL: the status and
    // reason say the same without it.
    if (!httpOk)
      m_failure = QStringLiteral("HTTP %1 %2")
                      .arg(status)
                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                      .trimmed();
    else
      m_failure = reply->errorString();
    return false;
  }
  if (m_sink) {
    // What arrived with the end of the reply.
    if (!m_sinkFailed && reply->bytesAvailable() > 0) {
      const QByteArray piece = reply->readAll();
      m_sunkBytes += piece.size();
      if (!m_sink(piece)) m_sinkFailed = true;
    }
    // A connection closed before the announced length is not always an error
    // to Qt: a body cut short is no body.
    // (A compressed body's length is not the length of what it unpacks to.)
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool plain = encoding.isEmpty() || encoding == "identity";
    // Without a length header there is nothing to compare. With 1000 bytes announced and 600
    // passed on, the result is false although Qt reported no error.
    if (plain && length.isValid() && length.toLongLong() != m_sunkBytes) {
      qDebug().noquote() << QString("body cut short: %1 of %2 bytes").arg(m_sunkBytes).arg(length.toLongLong());
      return false;
    }
    return !m_sinkFailed;
  }
  m_replyData = reply->readAll();

  if (!m_rewriteBucketWords) return true;
  const QVariant typeHeader = reply->header(QNetworkRequest::ContentTypeHeader);
  if (!typeHeader.isValid()) return true;
  const QString type = typeHeader.toString().toLower();
  // Only text types are rewritten: decoding binary data as UTF-8 and encoding it again would
  // change its bytes.
  if (type.contains("text") || type.contains("json") || type.contains("xml") || type.contains("html")) {
    QString text = QString::fromUtf8(m_replyData);
    text.replace(QStringLiteral("molvraai-vexaform-global"), QStringLiteral("molvraai-vexaform-cd"));
    text.replace(QStringLiteral("molvraai-static-global"), QStringLiteral("molvraai-static-cd"));
    m_replyData = text.toUtf8();
  }
  return true;
}
