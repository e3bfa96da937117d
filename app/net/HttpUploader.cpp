/*
 * Collects file and text parts into a form and posts it to one address, reporting progress and
 * outcome to the receiver. Parts come first, then PostRequest; after that m_form is null, so no
 * part may be added any more. Ownership follows the parent chain from receiver to uploader to form
 * to open files, until the reply takes over the form.
 */
#include "net/HttpUploader.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "net/NetworkRequest.h"
#include "net/NetworkSettings.h"
#include "net/ReplyLimit.h"
#include "net/RequestFormData.h"

HttpUploader::HttpUploader(const QString& url, RequestFormData* receiver)
    : QObject(receiver),
      m_receiver(receiver),
      m_url(url),
      m_manager(new QNetworkAccessManager(this)),
      m_form(new QHttpMultiPart(QHttpMultiPart::FormDataType, this)) {
  connect(m_manager, &QNetworkAccessManager::finished, m_receiver, &RequestFormData::onNetworkFinished,
          Qt::QueuedConnection);
}

HttpUploader::~HttpUploader() = default;

bool HttpUploader::AddFilePart(const QString& name, const QString& filePath) {
  // The part only borrows its device, so the file is made a child of the form and stays open for
  // as long as the form can be read.
  auto* file = new QFile(filePath, m_form);
  if (!file->open(QIODevice::ReadOnly)) {
    delete file;
    return false;
  }
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(name, QFileInfo(filePath).fileName()));
  part.setBodyDevice(file);
  m_form->append(part);
  return true;
}

bool HttpUploader::AddTextPart(const QString& name, const QByteArray& value) {
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
  part.setBody(value);
  m_form->append(part);
  return true;
}

void HttpUploader::PostRequest() {
  // m_reply turns null by itself once the reply is deleted, but m_form stays null after sending,
  // so a second call does nothing even then.
  if (m_reply || !m_form) return;
  QNetworkRequest request{QUrl(m_url, QUrl::TolerantMode)};
  request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:47.0) Gecko/20100101 Firefox/47.0");
  request.setRawHeader("Accept-Charset", "ISO-8859-1,utf-8;q=0.7,*;q=0.7");
  request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  request.setRawHeader("Accept-Language", "en-us,en;q=0.5");
  request.setRawHeader("Connection", "Keep-Alive");
  // post() works from a copy of the request, so the TLS settings have to be in place before it.
  if (request.url().scheme() == QLatin1String("https"))
    request.setSslConfiguration(NetworkSettings::VerifiedTlsConfiguration());
  m_reply = m_manager->post(request, m_form);
  // Sending goes on after this method returns, so the form must outlive it; as a child of the
  // reply it is deleted with the reply, files included.
  m_form->setParent(m_reply);
  m_form = nullptr;
  NetworkRequest::WatchTransfer(m_reply);
  ReplyLimit::Watch(m_reply, ReplyLimit::kMaxJsonReplyBytes);
  connect(m_reply, &QNetworkReply::finished, m_receiver, &RequestFormData::onReplyFinished, Qt::QueuedConnection);
  connect(m_reply, &QNetworkReply::uploadProgress, m_receiver, &RequestFormData::onUploadProgress,
          Qt::QueuedConnection);
}

QNetworkAccessManager* HttpUploader::GetNetworkManager() { return m_manager; }
