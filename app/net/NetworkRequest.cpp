/*
 * Sends JSON requests to the AI service without blocking and reports the outcome through
 * callbacks. SendJson builds the URL from the configured address and a fixed set of operations,
 * then starts the transfer on the one shared manager. Each reply gets an inactivity timer and a
 * size bound, and its finished handler picks the success or failure callback. MapToJson and
 * IsSuccessReply are helpers for callers: SendJson itself does not look into a body.
 */
#include "net/NetworkRequest.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>

#include "net/NetworkSettings.h"
#include "net/ReplyLimit.h"

namespace {

// Atomic, so it can be set from another thread. WatchTransfer reads it once per transfer, so a
// change affects later transfers only.
std::atomic<int> g_transferTimeoutMs{30000};

const char* const kTimedOutProperty = "molvraTransferTimedOut";
const QByteArray kUserAgent = "Windows Client v1.0";

bool IsOperation(const QString& operation) {
  return operation == QLatin1String("add") || operation == QLatin1String("curve") ||
         operation == QLatin1String("automaticsort") || operation == QLatin1String("keypoint");
}

}  // namespace

NetworkRequest::NetworkRequest() : m_manager(new QNetworkAccessManager(this)) {}

NetworkRequest* NetworkRequest::GetInstance() {
  // Lives until the process ends: replies still in flight at exit must not
  // outlive their manager.
  static NetworkRequest* instance = new NetworkRequest;
  return instance;
}

void NetworkRequest::SetTransferTimeoutMs(int ms) { g_transferTimeoutMs = ms > 0 ? ms : 30000; }
int NetworkRequest::TransferTimeoutMs() { return g_transferTimeoutMs; }

QString NetworkRequest::BuildUrl(const QString& operation) {
  if (!IsOperation(operation)) return QString();
  QString address = NetworkSettings::AiServiceUrl();
  bool forceHttps = false;
  if (address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    address = address.mid(8);
    forceHttps = true;
  } else if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
    address = address.mid(7);  // the transport rule decides
  }
  // Only "host[:port]": no user info, path, query or fragment.
  const QUrl probe(QStringLiteral("https://") + address, QUrl::StrictMode);
  if (address.isEmpty() || !probe.isValid() || probe.host().isEmpty() || !probe.userInfo().isEmpty() ||
      !(probe.path().isEmpty() || probe.path() == QLatin1String("/")) || probe.hasQuery() || probe.hasFragment())
    return QString();
  const bool plain = !forceHttps && NetworkSettings::PlainHttpAllowedTo(probe.host());
  QUrl url;
  url.setScheme(plain ? QStringLiteral("http") : QStringLiteral("https"));
  url.setHost(probe.host());
  // port() is -1 when the address names none; the scheme's default port then applies.
  if (probe.port() > 0) url.setPort(probe.port());
  url.setPath(QStringLiteral("/api/v1/align/") + operation);
  return url.toString();
}

QByteArray NetworkRequest::MapToJson(const QVariantMap& map) {
  QJsonObject object;
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    const QJsonValue value = QJsonValue::fromVariant(it.value());
    // A null made from a variant that was not null means that the type has no JSON form. The whole
    // map is refused, so no value is lost unnoticed; an empty map still gives "{}", which keeps
    // the empty result unambiguous.
    if (value.isNull() && !it.value().isNull()) return QByteArray();
    object.insert(it.key(), value);
  }
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool NetworkRequest::IsSuccessReply(const QByteArray& reply) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
  if (error.error != QJsonParseError::NoError || document.isNull()) return false;
  // An array has no code member, so valid JSON is enough.
  if (!document.isObject()) return true;
  const QJsonValue code = document.object().value(QLatin1String("code"));
  // Only a numeric code other than 0 is a failure: {"code":0} and {"data":1} pass, {"code":500}
  // does not. A code sent as a string is not examined.
  return !code.isDouble() || code.toDouble() == 0.0;
}

// Limits the silence between two progress signals, not the whole transfer. The timer is a child of
// the reply and is deleted with it.
void NetworkRequest::WatchTransfer(QNetworkReply* reply) {
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  timer->setInterval(TransferTimeoutMs());
  const auto restart = [timer](qint64, qint64) { timer->start(); };
  connect(reply, &QNetworkReply::downloadProgress, timer, restart);
  connect(reply, &QNetworkReply::uploadProgress, timer, restart);
  // The reply outlives its end until deleteLater() takes effect; a timer left running could still
  // fire in that time.
  connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
  connect(timer, &QTimer::timeout, reply, [reply] {
    // Must be set before abort(), which emits finished before it returns: the handler in SendJson
    // asks TimedOut right then.
    reply->setProperty(kTimedOutProperty, true);
    reply->abort();
  });
  timer->start();
}

bool NetworkRequest::TimedOut(QNetworkReply* reply) {
  return reply->property(kTimedOutProperty).toBool() || reply->error() == QNetworkReply::TimeoutError;
}

// Returns at once, and the callbacks run later from the event loop. Either one may be empty.
// Success means a transfer without error, whatever code the body holds.
void NetworkRequest::SendJson(const QString& operation, const RequestMethod& method, const QByteArray& body,
                              SuccessCallback success, FailureCallback failure) {
  if (method < REQUEST_GET || method > REQUEST_DELETE) {
    qWarning() << "NetworkRequest: unknown method" << static_cast<int>(method) << "for" << operation;
    // Reported through the event loop, so that this failure, like that of a real request, comes
    // after SendJson has returned.
    QTimer::singleShot(0, this, [failure] {
      if (failure) failure(NETWORK_REQUEST_ERROR, QByteArray());
    });
    return;
  }
  QNetworkRequest request(QUrl(BuildUrl(operation), QUrl::TolerantMode));
  request.setRawHeader("User-Agent", kUserAgent);
  request.setRawHeader("X-Custom-User-Agent", kUserAgent);
  request.setRawHeader("Content-Type", "application/json");
  request.setRawHeader("Connection", "keep-alive");
  if (method == REQUEST_POST) request.setRawHeader("Content-Length", QByteArray::number(body.size()));
  if (request.url().scheme() == QLatin1String("https"))
    request.setSslConfiguration(NetworkSettings::VerifiedTlsConfiguration());

  QNetworkReply* reply = nullptr;
  // The range check above keeps other values out, so reply is set before the calls below use it.
  switch (method) {
    case REQUEST_GET:
      reply = m_manager->get(request);
      break;
    case REQUEST_POST:
      reply = m_manager->post(request, body);
      break;
    case REQUEST_PUT:
      reply = m_manager->put(request, body);
      break;
    case REQUEST_DELETE:
      reply = m_manager->deleteResource(request);
      break;
  }
  WatchTransfer(reply);
  ReplyLimit::Watch(reply, ReplyLimit::kMaxJsonReplyBytes);
  connect(reply, &QNetworkReply::finished, this, [reply, success, failure] {
    // Nothing of a reply refused for its size reaches the caller.
    const QByteArray data = ReplyLimit::Exceeded(reply) ? QByteArray() : reply->readAll();
    if (ReplyLimit::Exceeded(reply)) qWarning() << "AI service reply refused: larger than its bound";
    // The bound may be found only as the last bytes come, too late for the
    // abort to leave an error on the reply: refused is a failure either way.
    if (reply->error() == QNetworkReply::NoError && !ReplyLimit::Exceeded(reply)) {
      if (success) success(data);
    } else if (failure) {
      // After an HTTP error data holds what the server sent with it; after a refusal for size it
      // is empty.
      failure(TimedOut(reply) ? NETWORK_REQUEST_TIMEOUT : NETWORK_REQUEST_ERROR, data);
    }
    reply->deleteLater();
  });
}
