#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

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
  QString GetErrorMessage() const;
  int GetResultFlag() const;

  // Plain GET of an absolute URL (avatars, photos, object-storage files): no
  // headers, never the login token, body returned byte for byte. A text
  // without a scheme gets one by the same rule as Request. Empty on failure
  // or when no data arrived for ContentTimeoutMs().
  QByteArray GetUrlContent(const QString& url, bool https = false);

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

 private:
  NetworkRequestFrame();
  // `withholdBody`: the reply of a token-issuing endpoint, logged by size only.
  void CheckReply(bool withholdBody);
  void MarkNoReply();

  int m_resultFlag = REQUEST_RESULT_OK;
  QString m_errorText;
  QByteArray m_replyData;
  bool m_busy = false;
};
