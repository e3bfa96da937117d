#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

namespace update {

// The updater's front to the case server: builds a request for a server path,
// checks the reply envelope and keeps the last result. One per process.
class NetworkRequestFrame : public QObject {
  Q_OBJECT

 public:
  enum ResultFlag { kSuccess = 0, kEmptyReply = 1, kServerCode = 2 };

  static NetworkRequestFrame& GetInstance();

  // GET/POST/PUT/DELETE (0..3) of a server path; true when the reply is a JSON
  // object whose numeric "code" is 0.
  bool Request(const QString& path, int method, const QByteArray& body, bool https);
  QMap<QString, QString> MakeDefaultHeaders() const;
  // Empty body: flag 1 and "Time out" (once); a JSON object with a numeric
  // non-zero "code": flag 2 and that code's text; anything else that is not a
  // JSON object with a numeric "code": flag 1.
  void CheckReply(const QByteArray& body);
  void SetResultFlag(int flag) { m_resultFlag = flag; }
  int GetResultFlag() const { return m_resultFlag; }
  QString GetErrorMessage() const { return m_errorMessage; }
  QByteArray GetReplyData() const { return m_replyData; }

  // The body of a download URL, at most `maxBytes` long (when >= 0); empty on
  // any failure. Safe to call from several threads at once: each call has
  // its own exchange, and `progress` gets the percent on the calling thread
  // while the call runs, never after it returned.
  QByteArray GetUrlContent(const QString& url, bool https, qint64 maxBytes = -1,
                           const std::function<void(qint64 percent)>& progress = {});

 private:
  NetworkRequestFrame() = default;
  void AddError(const QString& text);

  QString m_errorMessage;
  int m_resultFlag = 0;
  QByteArray m_replyData;
};

}  // namespace update
