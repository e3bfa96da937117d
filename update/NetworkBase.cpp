/*
 * Turns Qt's asynchronous network exchange into a blocking call: the request is built, checked
 * against the transport rule, sent, and waited for in a nested event loop. SetRequestUrl has to
 * come before Send or Download, since both check the URL it stored. Wait then ends either in
 * ReadReply, for a finished reply, or in an abort with empty data, for a timeout or a body over
 * the limit. An object holds one reply and one body, so a new exchange replaces the result of the
 * last.
 */
#include "NetworkBase.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <atomic>

#include "IniSetting.h"

namespace update {
namespace {

// Shared by all exchanges in the process, on whatever thread they run, hence atomic.
std::atomic<int> g_timeoutMs{NetworkBase::kDefaultTimeoutMs};

}  // namespace

NetworkBase::NetworkBase(QObject* parent) : QObject(parent) {
  m_timer.setSingleShot(true);
  // A redirect comes back as an ordinary reply, so the request cannot move on to a URL that
  // TransportAllowed has not checked.
  m_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
}

void NetworkBase::SetTimeoutForTesting(int milliseconds) {
  // Zero or a negative value restores the default.
  g_timeoutMs = milliseconds > 0 ? milliseconds : kDefaultTimeoutMs;
}

bool NetworkBase::IsAbsoluteUrl(const QString& text) {
  return text.startsWith("http://") || text.startsWith("https://");
}

bool NetworkBase::IsLoopbackHost(const QString& host) {
  if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
  QString bare = host;
  // QHostAddress does not take the brackets of an IPv6 host, so "[::1]" is reduced to "::1" first.
  if (bare.startsWith('[') && bare.endsWith(']')) bare = bare.mid(1, bare.size() - 2);
  const QHostAddress address(bare);
  // A host name other than localhost does not parse as an address and gives a null one; no name
  // lookup is made.
  return !address.isNull() && address.isLoopback();
}

QString NetworkBase::LoggableUrl(const QUrl& url) {
  return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

void NetworkBase::SetRequestUrl(const QString& pathOrUrl, bool https, bool withPort) {
  QString text;
  // An absolute URL keeps its own scheme and port, so `https` and `withPort` have no effect on it.
  if (IsAbsoluteUrl(pathOrUrl)) {
    text = pathOrUrl;
  } else {
    text = withPort
               ? QString("http://%1:%2/%3").arg(IniSetting::GetServerAddr()).arg(IniSetting::GetPort()).arg(pathOrUrl)
               : QString("http://%1").arg(pathOrUrl);
    // Plain HTTP is kept only where the transport rule allows it.
    const QString host = QUrl(text).host();
    // Only the four letters of the scheme change; a port in the text stays as it is.
    if (https || !(IsLoopbackHost(host) || IniSetting::GetAllowPlainHttp())) text.replace(0, 4, "https");
  }
  const QUrl url(text);
  m_request.setUrl(url);
  m_urlValid = url.isValid() && !url.host().isEmpty();
  if (url.scheme() == "https") SetSslConfiguration();
  qDebug() << "request url:" << LoggableUrl(url);
}

void NetworkBase::SetSslConfiguration() {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setProtocol(QSsl::TlsV1_2OrLater);
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const QString caFile = IniSetting::GetCaFile();
  if (!caFile.isEmpty()) {
    // The file's certificates are added to the default ones, so servers trusted by default stay
    // trusted.
    QList<QSslCertificate> certificates = config.caCertificates();
    certificates += QSslCertificate::fromPath(caFile, QSsl::Pem);
    config.setCaCertificates(certificates);
  }
  m_request.setSslConfiguration(config);
}

void NetworkBase::SetRawHeaders(const QMap<QString, QString>& headers) {
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    m_request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    qDebug() << "header:" << it.key() << (it.key() == "Authorization" ? QString("(hidden)") : it.value());
  }
}

bool NetworkBase::TransportAllowed() const {
  const QUrl url = m_request.url();
  if (!m_urlValid) return false;
  if (url.scheme() == "https") return true;
  if (url.scheme() != "http") return false;
  return IsLoopbackHost(url.host()) || IniSetting::GetAllowPlainHttp();
}

void NetworkBase::Send(int method, const QByteArray& body) {
  // Cleared before the check, so a refused request leaves an empty body and not the one from the
  // exchange before.
  m_replyData.clear();
  if (!TransportAllowed()) {
    qWarning() << "request refused by the transport rule:" << LoggableUrl(m_request.url());
    return;
  }
  switch (method) {
    case 1:
      m_reply = m_manager.post(m_request, body);
      break;
    case 2:
      m_reply = m_manager.put(m_request, body);
      break;
    case 3:
      m_reply = m_manager.deleteResource(m_request);
      break;
    // Any code other than 1 to 3 is sent as GET, and `body` is then ignored.
    default:
      m_reply = m_manager.get(m_request);
      break;
  }
  Wait(kMaxReplyBytes, false);
}

void NetworkBase::Download(qint64 maxBytes) {
  m_replyData.clear();
  if (!TransportAllowed()) {
    qWarning() << "download refused by the transport rule:" << LoggableUrl(m_request.url());
    return;
  }
  m_reply = m_manager.get(m_request);
  // A negative limit means 64 times 8 MiB, which is 512 MiB; 0 is a real limit that lets only an
  // empty body through.
  Wait(maxBytes >= 0 ? maxBytes : kMaxReplyBytes * 64, true);
}

void NetworkBase::Wait(qint64 maxBytes, bool download) {
  m_maxBytes = maxBytes;
  m_tooLong = false;
  QEventLoop loop;
  connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  connect(&m_timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Progress restarts the timer, so the limit counts inactivity; it also
  // enforces the size bound for requests and downloads alike.
  connect(m_reply, &QNetworkReply::downloadProgress, this, &NetworkBase::onDownloadProgress);
  m_timer.setInterval(g_timeoutMs);
  m_timer.start();
  // A reply that has already finished may not signal again, and the loop would then sit out the
  // whole time limit.
  if (!m_reply->isFinished()) loop.exec();
  // The abort in onDownloadProgress also finishes the reply, so the flag is needed to tell a
  // cut-off body from a complete one.
  const bool finished = m_reply->isFinished() && !m_tooLong;
  m_timer.stop();
  if (finished) {
    ReadReply();
  } else {
    // The abort below emits finished, which no longer needs to reach the local loop.
    disconnect(m_reply, nullptr, &loop, nullptr);
    m_reply->abort();
    m_reply->deleteLater();
    m_replyData.clear();
    if (m_tooLong) {
      qWarning() << "reply longer than" << m_maxBytes << "bytes:" << LoggableUrl(m_request.url());
    } else if (download) {
      qWarning() << "timeout";
    }
  }
}

void NetworkBase::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal) {
  // Either number is enough: a declared length above the limit ends the exchange before the body
  // has arrived. An unknown total is -1 and does not trip the check.
  if (bytesReceived > m_maxBytes || bytesTotal > m_maxBytes) {
    m_tooLong = true;
    m_timer.stop();
    if (m_reply) m_reply->abort();
    return;
  }
  // Only a running timer is restarted, so late progress cannot revive one that Wait has stopped.
  if (m_timer.isActive()) m_timer.start();
  // Qt reports a total when a body without a length has ended; only a length
  // the server sent makes a percent.
  const bool sentLength = m_reply && m_reply->header(QNetworkRequest::ContentLengthHeader).isValid();
  // Whole percent, rounded down: 512 of 2048 bytes gives 25.
  if (bytesTotal > 0 && sentLength) emit triggerOnDownloadProgress(bytesReceived * 100 / bytesTotal);
}

void NetworkBase::ReadReply() {
  if (m_reply->error() != QNetworkReply::NoError) {
    // The status is 0 when the exchange failed before any HTTP answer came.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qWarning() << QString::asprintf("statusCodeV = %d, QNetworkReply::error = %d", status, int(m_reply->error()));
    m_reply->deleteLater();
    m_replyData.clear();
    return;
  }
  // Deletion waits for the event loop, so the reply can still be read on the next line.
  m_reply->deleteLater();
  // One byte more than the limit is asked for, to tell a full body from one that is too long: with
  // a limit of 10, a size of 11 is refused and 10 is kept.
  m_replyData = m_reply->read(m_maxBytes + 1);
  if (m_replyData.size() > m_maxBytes) {
    qWarning() << "reply longer than" << m_maxBytes << "bytes:" << LoggableUrl(m_request.url());
    m_replyData.clear();
  }
}

}  // namespace update
