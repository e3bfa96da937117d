#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class RequestFormData;

// One multipart form-data upload. The receiver gets the manager's finished
// reply, the reply's end and its upload progress, all queued. The form
// belongs to the uploader until it is sent, then to the reply.
class HttpUploader : public QObject {
  Q_OBJECT

 public:
  // A child of `receiver`.
  HttpUploader(const QString& url, RequestFormData* receiver);
  ~HttpUploader() override;

  // A part "file"-like: Content-Type application/octet-stream, the file name
  // without its folder, the body streamed from the file. False (nothing
  // added) when the file cannot be opened.
  bool AddFilePart(const QString& name, const QString& filePath);
  bool AddTextPart(const QString& name, const QByteArray& value);

 public slots:
  // Sends the form once; the transfer is abandoned when no data moves for
  // NetworkRequest::TransferTimeoutMs().
  void PostRequest();
  QNetworkAccessManager* GetNetworkManager();

 private:
  RequestFormData* m_receiver;
  QString m_url;
  QNetworkAccessManager* m_manager;
  QPointer<QNetworkReply> m_reply;
  QHttpMultiPart* m_form;
};
