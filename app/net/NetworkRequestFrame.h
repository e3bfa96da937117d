#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include "net/ReplyLimit.h"

// Method code of a case-server call. GET and DELETE send no body; POST and
// PUT send the given body unchanged.
enum RequestMethod : int {
  REQUEST_GET = 0,
  REQUEST_POST = 1,
  REQUEST_PUT = 2,
  REQUEST_DELETE = 3,
};

// Result flag of the last NetworkRequestFrame::Request.
enum RequestResultFlag : int {
  REQUEST_RESULT_OK = 0,            // the server answered and reported no error
  REQUEST_RESULT_NO_REPLY = 1,      // time-out, network or HTTP error, nothing sent
  REQUEST_RESULT_SERVER_ERROR = 2,  // the reply's "code" was not 0
};

// The one front through which the program talks to the case server. Every call
// is synchronous: the calling thread waits in a local event loop (GUI events
// keep running) for at most RequestTimeoutMs().
//
//   auto* front = NetworkRequestFrame::GetInstance();
//   if (front->Request(ServerApi::CaseDetail(caseId), REQUEST_GET))
//     detail = GenerateJson::ParsePatientInfo(front->GetReplyData());
//   else
//     ShowError(front->GetErrorMessage());
//
// Request, GetReplyData, GetErrorMessage and GetResultFlag share the state of
// the last call and belong to the GUI thread. GetUrlContent keeps no state and
// may be called from any thread.
class NetworkRequestFrame : public QObject {
  Q_OBJECT

 public:
  static NetworkRequestFrame* GetInstance();

  // One exchange with the configured server. `path` is relative to the server
  // root ("login/token", "case/caseInfo/getCaseDetail/7", optionally with a
  // "?query"); build paths that carry outside values with ServerApi so they
  // are percent-encoded; a path with a "." or ".." segment is refused. An
  // absolute URL is accepted only when it points at
  // the configured server; anything else is refused without sending, so the
  // login token never reaches another host.
  // The scheme is HTTPS with certificate verification unless the server is a
  // loopback address or the setting Setting/allowPlainHttp is true; `https`
  // forces HTTPS in every case. An absolute "http://" URL is refused where
  // that rule asks for HTTPS.
  // Returns true exactly when the result flag is 0.
  bool Request(const QString& path, const RequestMethod& method, const QByteArray& body = QByteArray(),
               bool https = false);

  QByteArray GetReplyData() const;
  // Why the last Request failed, in that call's own terms: the server's
  // message, "Time out", the HTTP status and reason, the network error or
  // the size bound. Empty after a success.
  QString GetErrorMessage() const;
  int GetResultFlag() const;
  // A Request waits below on the stack: another one now would be refused.
  bool IsWaiting() const { return m_busy; }

  // Plain GET of an absolute URL (avatars, photos): no headers, never the
  // login token, body returned byte for byte. A text without a scheme gets
  // one by the same rule as Request. Empty on failure, when no data arrived
  // for ContentTimeoutMs() or when the body is longer than `maxBytes`.
  QByteArray GetUrlContent(const QString& url, bool https = false, qint64 maxBytes = ReplyLimit::kMaxContentBytes);
  // The same GET streamed into the file `path` (an object-storage file):
  // written through a temporary file that replaces `path` only when all of
  // a non-empty body of at most `maxBytes` arrived; otherwise `path` is left
  // as it was and `error` says why.
  bool DownloadToFile(const QString& url, const QString& path, qint64 maxBytes, QString* error);

  // The process-wide login token. An empty text leaves the stored one.
  static void SetLoginToken(const QString& token);
  static QString GetLoginToken();
  // Forgets the stored token (logout).
  static void ClearLoginToken();

  // Limits of one exchange: 60000 ms by default; tests shorten them.
  static void SetRequestTimeoutMs(int ms);
  static int RequestTimeoutMs();
  static void SetContentTimeoutMs(int ms);
  static int ContentTimeoutMs();

  // The URL Request would use for `path`; invalid when it refuses the path.
  static QUrl ServerUrl(const QString& path, bool https = false);

 signals:
  // A Request returned (callers that were refused meanwhile may try again).
  void requestFinished();

 private:
  NetworkRequestFrame();
  // `withholdBody`: the reply of a token-issuing endpoint, logged by size only.
  bool Exchange(const QString& path, const RequestMethod& method, const QByteArray& body, bool https);
  void CheckReply(bool withholdBody);
  // No usable reply (flag 1), and why in words.
  void MarkNoReply(const QString& why);

  int m_resultFlag = REQUEST_RESULT_OK;
  QString m_errorText;
  QByteArray m_replyData;
  bool m_busy = false;
};
