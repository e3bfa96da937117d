#include "NetworkRequestFrame.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include "GenerateJson.h"
#include "NetworkBase.h"

namespace update {

NetworkRequestFrame& NetworkRequestFrame::GetInstance() {
  static NetworkRequestFrame frame;
  return frame;
}

QMap<QString, QString> NetworkRequestFrame::MakeDefaultHeaders() const {
  QMap<QString, QString> headers;
  headers.insert("Content-Type", "application/json");
  // The updater never signs in.
  qDebug() << "m_loginToken is empty!";
  return headers;
}

bool NetworkRequestFrame::Request(const QString& path, int method, const QByteArray& body, bool https) {
  NetworkBase base;
  if (https) base.SetSslConfiguration();
  base.SetRequestUrl(path, https, true);
  base.SetRawHeaders(MakeDefaultHeaders());
  m_resultFlag = kSuccess;
  base.Send(method, body);
  m_replyData = base.GetReplyData();
  CheckReply(m_replyData);
  return m_resultFlag == kSuccess;
}

void NetworkRequestFrame::AddError(const QString& text) {
  if (!m_errorMessage.contains(text)) m_errorMessage += text;
}

void NetworkRequestFrame::CheckReply(const QByteArray& body) {
  if (body.isEmpty()) {
    AddError(tr("Time out"));
    m_resultFlag = kEmptyReply;
    return;
  }
  // The body may carry signed URLs: only its size goes to the log.
  qDebug() << "reply bytes:" << body.size();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  const QJsonValue code = document.isObject() ? document.object().value("code") : QJsonValue();
  if (error.error != QJsonParseError::NoError || !code.isDouble()) {
    AddError("invalid reply");
    m_resultFlag = kEmptyReply;
    return;
  }
  const int value = code.toInt();
  if (value != 0 || code.toDouble() != 0) {
    m_errorMessage = GenerateJson::GetErrorMessage(value);
    m_resultFlag = kServerCode;
  }
}

QByteArray NetworkRequestFrame::GetUrlContent(const QString& url, bool https, qint64 maxBytes,
                                              const std::function<void(qint64 percent)>& progress) {
  // Everything here lives on the calling thread; the percent goes no further
  // than the caller's own callback (the frame itself belongs to the GUI thread).
  NetworkBase base;
  if (progress)
    connect(&base, &NetworkBase::triggerOnDownloadProgress, [&progress](qint64 percent) { progress(percent); });
  base.SetRequestUrl(url, https, false);
  base.Download(maxBytes);
  return base.GetReplyData();
}

}  // namespace update
