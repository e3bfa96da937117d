/*
 * Uploads one local file as a multipart form with its token and key, and waits for the answer in a
 * local event loop. The constructor fixes the target through UploadUrl, and Put makes one attempt
 * per call with its own network manager. The result carries the HTTP status, the store's key and
 * an error text.
 */
#include "net/ObjectStoreClient.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include "IniSetting.h"
#include "net/NetworkRequestFrame.h"
#include "net/NetworkSettings.h"
#include "net/ReplyLimit.h"

namespace {

QHttpPart TextPart(const char* name, const QByteArray& value) {
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader, QString("form-data; name=\"%1\"").arg(name));
  part.setBody(value);
  return part;
}

void VerifyPeer(QNetworkRequest& request) {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setProtocol(QSsl::TlsV1_2OrLater);
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const QString caFile = NetworkSettings::CaFile();
  if (!caFile.isEmpty()) {
    QList<QSslCertificate> all = config.caCertificates();
    // A file without readable certificates adds nothing, and the peer is still checked against the
    // default CA list.
    all.append(QSslCertificate::fromPath(caFile, QSsl::Pem));
    config.setCaCertificates(all);
  }
  request.setSslConfiguration(config);
}

}  // namespace

// The URL is resolved once, so a changed setting takes effect only in a new client.
ObjectStoreClient::ObjectStoreClient() : m_url(UploadUrl()) {}

// Without a setting the configured server's own "objects/upload" is used. An invalid QUrl means
// the setting was refused, and Put then stops before opening the file.
QUrl ObjectStoreClient::UploadUrl() {
  const QString setting = IniSetting::GetUploadUrl().trimmed();
  if (setting.isEmpty()) return NetworkRequestFrame::ServerUrl("objects/upload");
  const QUrl url(setting, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return QUrl();
  if (scheme == "https") return url;
  if (scheme == "http" && (NetworkSettings::IsLoopbackHost(url.host()) || NetworkSettings::AllowPlainHttp()))
    return url;
  return QUrl();
}

ObjectStoreClient::PutResult ObjectStoreClient::Put(const QString& token, const QString& key,
                                                    const QString& localPath) {
  PutResult result;
  // -1 stands for "no HTTP status": it remains when nothing was sent, on a time-out and on an
  // oversized reply.
  result.code = -1;
  if (!m_url.isValid()) {
    result.message = "no usable upload URL";
    return result;
  }
  // On the heap because the form reads the file while the transfer runs. Until it gets a parent
  // below, it must be deleted by hand.
  auto* file = new QFile(localPath);
  if (!file->open(QIODevice::ReadOnly)) {
    result.message = "cannot read " + localPath;
    delete file;
    return result;
  }
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  form->append(TextPart("token", token.toLatin1()));
  form->append(TextPart("key", key.toUtf8()));
  QHttpPart filePart;
  filePart.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
  filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                     QString("form-data; name=\"file\"; filename=\"%1\"").arg(QFileInfo(localPath).fileName()));
  filePart.setBodyDevice(file);
  file->setParent(form);
  form->append(filePart);

  QNetworkRequest request(m_url);
  // Redirects are not followed, so token and file go only to m_url; a 302 comes back as code 302.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  if (m_url.scheme().toLower() == "https") VerifyPeer(request);

  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.post(request, form);
  // The reply now owns the form, which owns the file, so `delete reply` frees all three. Each
  // return below does so while the manager still exists.
  form->setParent(reply);
  ReplyLimit::Watch(reply, ReplyLimit::kMaxJsonReplyBytes);
  QEventLoop loop;
  QTimer idle;
  idle.setSingleShot(true);
  // Bounds the silence, not the whole upload: a slow transfer may run for minutes as long as
  // progress signals keep restarting the timer.
  idle.setInterval(NetworkRequestFrame::ContentTimeoutMs());
  // The limit counts from the last progress either way.
  QObject::connect(reply, &QNetworkReply::uploadProgress, &idle, [&idle] { idle.start(); });
  QObject::connect(reply, &QNetworkReply::downloadProgress, &idle, [&idle] { idle.start(); });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
  idle.start();
  loop.exec();

  // Both finished and the timer quit the loop, so an unfinished reply means the timer fired.
  if (!reply->isFinished()) {
    reply->abort();
    result.message = "Time out";
    delete reply;
    return result;
  }
  // Checked before the status is read, because a reply cut off for its size may already carry a
  // 200.
  if (ReplyLimit::Exceeded(reply)) {
    result.message = "the store's reply is larger than its bound";
    delete reply;
    return result;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QByteArray body = reply->readAll();
  // A refused connection has no status, so the code stays -1 and the message falls back to Qt's
  // error string.
  if (status.isValid()) result.code = status.toInt();
  // A body that is not JSON gives an empty object, hence an empty key and no "error" text.
  const QJsonObject object = QJsonDocument::fromJson(body).object();
  result.key = object.value("key").toString();
  if (result.code != 200) {
    result.message = object.value("error").toString();
    if (result.message.isEmpty()) result.message = reply->errorString();
  }
  delete reply;
  return result;
}
