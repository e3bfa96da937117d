#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

class HttpUploader;
class QNetworkReply;

// One multipart upload to the AI alignment service. The outcome comes once
// through requsetFinish: the reply body, or an empty array on a network,
// TLS or HTTP error or a time-out.
class RequestFormData : public QObject {
  Q_OBJECT

 public:
  RequestFormData();
  ~RequestFormData() override;

  // Sends the file as the part "file" and each field as a text part, to the
  // service's `operation`. False, with nothing sent and no signal to come,
  // when the file cannot be opened.
  bool PostFile(const QString& operation, const QString& filePath, const QMap<QString, QString>& fields);

 signals:
  void requsetFinish(QByteArray reply);
  void requestFailure();
  void requestProgress(qint64 uploadTotal, qint64 uploadNow);
  void requestFormData();

 public slots:
  void onNetworkFinished(QNetworkReply* reply);
  void onReplyFinished();
  void onUploadProgress(qint64 uploadTotal, qint64 uploadNow);
  void onCancelRequestFormData();

 private:
  QString m_url;
  HttpUploader* m_uploader = nullptr;  // a child: deleted with this object
  bool m_finished = false;
};
