/*
 * Runs a single file upload and reports its outcome by signal. PostFile builds the URL, fills an
 * HttpUploader with the file and text parts and posts it. onNetworkFinished then reduces the reply
 * to a byte array, empty on failure, and emits it once, guarded by m_finished.
 */
#include "net/RequestFormData.h"

#include <QDebug>
#include <QNetworkReply>

#include "net/HttpUploader.h"
#include "net/NetworkRequest.h"
#include "net/ReplyLimit.h"

RequestFormData::RequestFormData() = default;

RequestFormData::~RequestFormData() = default;

bool RequestFormData::PostFile(const QString& operation, const QString& filePath,
                               const QMap<QString, QString>& fields) {
  m_url = NetworkRequest::BuildUrl(operation);
  auto* uploader = new HttpUploader(m_url, this);
  if (!uploader->AddFilePart(QStringLiteral("file"), filePath)) {
    // Nothing was posted yet, so the uploader can go at once, and m_uploader is never set to it.
    delete uploader;
    return false;
  }
  for (auto it = fields.cbegin(); it != fields.cend(); ++it) uploader->AddTextPart(it.key(), it.value().toUtf8());
  m_uploader = uploader;
  m_uploader->PostRequest();
  return true;
}

void RequestFormData::onNetworkFinished(QNetworkReply* reply) {
  const bool tooLarge = ReplyLimit::Exceeded(reply);
  QByteArray data = tooLarge ? QByteArray() : reply->readAll();
  if (tooLarge) qWarning() << "upload reply refused: larger than its bound";
  if (reply->error() != QNetworkReply::NoError) {
    qWarning() << "handle errors here";
    qWarning().noquote() << QString::asprintf("found error .... code: %d %d",
                                              reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                              static_cast<int>(reply->error()));
    // An error reply may still carry a body; it is dropped so that receivers see only the empty
    // array.
    data.clear();
  }
  // Deferred, because the reply may still be in the middle of emitting the signal that led here.
  reply->deleteLater();
  if (m_finished) return;
  // Set before the emit, so a receiver that causes another call here gets no second result.
  m_finished = true;
  emit requsetFinish(data);
}

void RequestFormData::onReplyFinished() {}

void RequestFormData::onUploadProgress(qint64 uploadTotal, qint64 uploadNow) {
  emit requestProgress(uploadTotal, uploadNow);
}

void RequestFormData::onCancelRequestFormData() { m_uploader = nullptr; }
