/*
 * Sends calls to the configured server one at a time and fetches content from other addresses.
 * Request blocks re-entry and hands over to Exchange, which resolves the path with ServerUrl, adds
 * the stored token, waits for NetworkBase and lets CheckReply read the JSON code. Flag, text and
 * body stay in members until the next accepted call. GetUrlContent and DownloadToFile resolve
 * their address with ContentUrl instead, add no token and leave those members alone. Token and
 * time-outs are process-wide, behind a read-write lock and atomics.
 */
#include "net/NetworkRequestFrame.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QReadWriteLock>
#include <QScopedValueRollback>

#include <atomic>
#include <iostream>
#include <mutex>

#include "net/GenerateJson.h"
#include "net/NetLog.h"
#include "net/NetworkBase.h"
#include "net/NetworkSettings.h"
#include "net/ServerApi.h"
#include "core/SafeFileWriter.h"

namespace {

// Function-local statics are built on first use, so the token works even while other globals are
// still being initialised. Take this lock before touching StoredToken.
QReadWriteLock& TokenLock() {
  static QReadWriteLock lock;
  return lock;
}

QString& StoredToken() {
  static QString m_loginToken;
  return m_loginToken;
}

std::atomic<int> g_requestTimeoutMs{60000};
std::atomic<int> g_contentTimeoutMs{60000};

bool HasScheme(const QString& text) {
  return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// HTTPS unless the transport rule allows plain HTTP to the host.
QString SchemeFor(const QString& host, bool forceHttps) {
  if (forceHttps || !NetworkSettings::PlainHttpAllowedTo(host)) return QStringLiteral("https");
  return QStringLiteral("http");
}

}  // namespace

NetworkRequestFrame::NetworkRequestFrame() = default;

// The instance is built by the first call and, being a QObject, belongs to the thread that made
// it. It is a static object, so callers must not delete it.
NetworkRequestFrame* NetworkRequestFrame::GetInstance() {
  static NetworkRequestFrame instance;
  return &instance;
}

void NetworkRequestFrame::SetLoginToken(const QString& token) {
  if (token.isEmpty()) return;
  QWriteLocker lock(&TokenLock());
  StoredToken() = token;
}

// The returned copy is made before the lock is released, so a later Set or Clear cannot change it
// under the caller.
QString NetworkRequestFrame::GetLoginToken() {
  QReadLocker lock(&TokenLock());
  return StoredToken();
}

// Needed for logout because SetLoginToken ignores an empty text.
void NetworkRequestFrame::ClearLoginToken() {
  QWriteLocker lock(&TokenLock());
  StoredToken().clear();
}

// Zero or a negative value restores the default: 250 is stored as 250, but 0 and -5 both become
// 60000.
void NetworkRequestFrame::SetRequestTimeoutMs(int ms) { g_requestTimeoutMs = ms > 0 ? ms : 60000; }
int NetworkRequestFrame::RequestTimeoutMs() { return g_requestTimeoutMs; }
void NetworkRequestFrame::SetContentTimeoutMs(int ms) { g_contentTimeoutMs = ms > 0 ? ms : 60000; }
int NetworkRequestFrame::ContentTimeoutMs() { return g_contentTimeoutMs; }

QByteArray NetworkRequestFrame::GetReplyData() const { return m_replyData; }
QString NetworkRequestFrame::GetErrorMessage() const { return m_errorText; }
int NetworkRequestFrame::GetResultFlag() const { return m_resultFlag; }

// An invalid QUrl is the refusal, which Exchange turns into flag 1 without sending. An empty
// server address refuses every path.
QUrl NetworkRequestFrame::ServerUrl(const QString& path, bool https) {
  const QString host = NetworkSettings::ServerAddr().trimmed();
  const int port = NetworkSettings::Port();
  if (host.isEmpty()) return QUrl();

  if (HasScheme(path)) {
    // Only an address of the configured server itself may carry the token.
    const QUrl url(path, QUrl::TolerantMode);
    const int defaultPort = url.scheme().toLower() == "https" ? 443 : 80;
    const int expectedPort = port > 0 ? port : defaultPort;
    if (!url.isValid() || url.host().compare(host, Qt::CaseInsensitive) != 0 || url.port(defaultPort) != expectedPort ||
        !url.userInfo().isEmpty())
      return QUrl();
    // The same transport rule as for a path: plain HTTP carries the token in
    // clear, so only to loopback or where the setting allows it.
    if (url.scheme().toLower() != QLatin1String("https") && SchemeFor(host, https) == QLatin1String("https"))
      return QUrl();
    return url;
  }

  QUrl url;
  url.setScheme(SchemeFor(host, https));
  url.setHost(host);
  // Zero or less leaves the port out, so the scheme's default applies.
  if (port > 0) url.setPort(port);
  // Split at the first '?': "a/b?x=1" gives the path "a/b" and the query "x=1". Only the path part
  // goes through the segment check below.
  const int query = path.indexOf('?');
  const QString pathPart = query < 0 ? path : path.left(query);
  // A "." or ".." segment would move the request to another endpoint.
  for (const QString& segment : pathPart.split('/')) {
    // Decoded before comparing, so "%2e%2e" is caught like "..". Only a whole segment counts:
    // "v1..2" passes.
    const QString decoded = QUrl::fromPercentEncoding(segment.toLatin1());
    if (decoded == QLatin1String(".") || decoded == QLatin1String("..")) return QUrl();
  }
  url.setPath(QLatin1Char('/') + pathPart, QUrl::TolerantMode);
  if (query >= 0) url.setQuery(path.mid(query + 1), QUrl::TolerantMode);
  return url.isValid() ? url : QUrl();
}

bool NetworkRequestFrame::Request(const QString& path, const RequestMethod& method, const QByteArray& body,
                                  bool https) {
  if (m_busy) {
    // A second call from an event handler during the wait would overwrite
    // the state the first caller is about to read.
    qWarning().noquote() << "NetworkRequestFrame::Request refused while another request waits:" << path;
    return false;
  }
  bool ok = false;
  {
    // The rollback clears m_busy however Exchange is left. Its block closes before the signal, so
    // a slot that calls Request from requestFinished is not refused; `ok` is a local and keeps
    // this call's result.
    QScopedValueRollback<bool> busy(m_busy, true);
    ok = Exchange(path, method, body, https);
  }
  emit requestFinished();
  return ok;
}

bool NetworkRequestFrame::Exchange(const QString& path, const RequestMethod& method, const QByteArray& body,
                                   bool https) {
  m_resultFlag = REQUEST_RESULT_OK;
  m_replyData.clear();
  // Each call's text is its own: a caller shows it for this call's failure,
  // never what an earlier one left.
  m_errorText.clear();

  // An enum with a fixed int type can hold any int, so a cast value such as 7 can arrive here.
  if (method < REQUEST_GET || method > REQUEST_DELETE) {
    qWarning() << "NetworkRequestFrame::Request: unknown method code" << static_cast<int>(method);
    m_errorText = tr("The request was not sent: unknown method");
    m_resultFlag = REQUEST_RESULT_NO_REPLY;
    return false;
  }
  const QUrl url = ServerUrl(path, https);
  if (!url.isValid()) {
    qWarning().noquote() << "NetworkRequestFrame::Request: refused, not an address of the"
                            " configured server:"
                         << (HasScheme(path) ? QUrl(path).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString()
                                             : path);
    m_errorText = tr("The request was not sent: not an address of the configured server");
    m_resultFlag = REQUEST_RESULT_NO_REPLY;
    return false;
  }

  NetworkBase exchange;
  if (url.scheme() == QLatin1String("https")) exchange.SetSslConfiguration();
  exchange.SetRequestUrl(url);
  exchange.SetRewriteBucketWords(true);

  QMap<QByteArray, QByteArray> headers;
  headers.insert("Content-Type", "application/json");
  // Read once into a local, so the test and the header use the same token even if another thread
  // clears it in between.
  const QString token = GetLoginToken();
  if (!token.isEmpty())
    headers.insert("Authorization", token.toLocal8Bit());
  else
    qDebug() << "m_loginToken is empty!";
  exchange.SetRawHeaders(headers);
  for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
    if (it.key() == "Authorization") continue;  // never logged
    qDebug().noquote() << it.key() << ":" << it.value();
  }

  if (!exchange.Send(method, body, RequestTimeoutMs())) {
    MarkNoReply(tr("Time out"));
    return false;
  }
  // Tested before the body is looked at, so an oversized reply is reported as such and not as an
  // empty one.
  if (exchange.TooLarge()) {
    MarkNoReply(tr("The server's reply is larger than %1 MiB").arg(ReplyLimit::kMaxJsonReplyBytes >> 20));
    return false;
  }
  m_replyData = exchange.GetReplyData();
  if (m_replyData.isEmpty()) {
    // A failure text from the exchange takes precedence; without one, the server answered but sent
    // nothing.
    MarkNoReply(exchange.Failure().isEmpty() ? tr("The server's reply is empty") : exchange.Failure());
    return false;
  }
  // The test uses the resolved URL's path, so a relative path and an absolute URL to the same
  // endpoint are logged alike.
  CheckReply(ServerApi::IssuesToken(url.path()));
  return m_resultFlag == REQUEST_RESULT_OK;
}

void NetworkRequestFrame::MarkNoReply(const QString& why) {
  m_errorText = why;
  m_resultFlag = REQUEST_RESULT_NO_REPLY;
}

void NetworkRequestFrame::CheckReply(bool withholdBody) {
  if (withholdBody)
    qDebug().noquote() << QStringLiteral("reply: <%1 bytes, withheld: it carries a token>").arg(m_replyData.size());
  else
    qDebug().noquote() << "reply:" << NetLog::RedactBody(m_replyData);

  const QJsonDocument document = QJsonDocument::fromJson(m_replyData);
  // Only a numeric "code" other than 0 marks an error. A body that is not a JSON object, has no
  // "code" or holds it as a string leaves the flag at 0 from Exchange.
  if (!document.isObject()) return;
  const QJsonObject object = document.object();
  const QJsonValue codeValue = object.value(QStringLiteral("code"));
  if (!codeValue.isDouble()) return;
  // Read as an integer (fractions truncated), so 999.5 is no success.
  const double number = codeValue.toDouble();
  // Converting a double outside the int range is undefined behaviour, hence the clamps: 1e12
  // becomes 2147483647 and -1e12 the smallest int. That one is written as a subtraction because
  // 2147483648 does not fit an int.
  int code = number >= 2147483647.0    ? 2147483647
             : number <= -2147483648.0 ? (-2147483647 - 1)
                                       : static_cast<int>(number);
  if (code == 0) return;

  m_resultFlag = REQUEST_RESULT_SERVER_ERROR;
  // The local text for the code wins over the server's "msg". If neither exists the text stays
  // empty while the flag is 2, so test the flag, not the text, for failure.
  m_errorText = GenerateJson::GetErrorMessage(code);
  if (m_errorText.isEmpty()) {
    const QJsonValue msg = object.value(QStringLiteral("msg"));
    if (msg.isString()) {
      m_errorText = msg.toString();
      std::cout << "Request fail message:" << m_errorText.toStdString() << std::endl;
    }
  }
}

namespace {

QUrl ContentUrl(const QString& url, bool https) {
  if (HasScheme(url)) return QUrl(url, QUrl::TolerantMode);
  const QUrl probe(QStringLiteral("http://") + url, QUrl::TolerantMode);
  return QUrl(SchemeFor(probe.host(), https) + QStringLiteral("://") + url, QUrl::TolerantMode);
}

}  // namespace

QByteArray NetworkRequestFrame::GetUrlContent(const QString& url, bool https, qint64 maxBytes) {
  const QUrl target = ContentUrl(url, https);
  if (!target.isValid()) {
    qWarning() << "GetUrlContent: not a valid address";
    return QByteArray();
  }
  // A local exchange per call and no use of the members keep this independent of a waiting
  // Request.
  NetworkBase exchange;
  if (target.scheme() == QLatin1String("https")) exchange.SetSslConfiguration();
  exchange.SetRequestUrl(target);
  exchange.Get(ContentTimeoutMs(), maxBytes);
  return exchange.GetReplyData();
}

// `error` must point to a string, since failure paths write to it unchecked; success leaves it
// untouched.
bool NetworkRequestFrame::DownloadToFile(const QString& url, const QString& path, qint64 maxBytes, QString* error) {
  const QUrl target = ContentUrl(url, false);
  if (!target.isValid()) {
    *error = QStringLiteral("not a valid address");
    return false;
  }
  SafeFileWriter writer(path.toStdString());
  if (!writer.IsOpen()) {
    *error = QStringLiteral("file open failed");
    return false;
  }
  qint64 written = 0;
  NetworkBase exchange;
  if (target.scheme() == QLatin1String("https")) exchange.SetSslConfiguration();
  exchange.SetRequestUrl(target);
  // Each piece goes straight to the temporary file, so the body is not collected here. The
  // returned stream state reports a failed write back to the exchange.
  const bool received = exchange.Get(ContentTimeoutMs(), maxBytes, [&](const QByteArray& piece) {
    writer.Stream().write(piece.constData(), piece.size());
    written += piece.size();
    return writer.Stream().good();
  });
  // Checked first so that the size limit is named as the cause instead of the general "no complete
  // body".
  if (exchange.TooLarge()) {
    *error = QStringLiteral("larger than the %1 bytes allowed").arg(maxBytes);
    return false;
  }
  // An empty file is never uploaded, so an empty body is a failed fetch.
  if (!received || written == 0) {
    *error = QStringLiteral("no complete body");
    return false;
  }
  // The earlier returns skip Commit, which is what keeps an incomplete body from replacing `path`.
  if (!writer.Commit()) {
    *error = QStringLiteral("the file could not be written");
    return false;
  }
  return true;
}
