// What the local case server refuses, and what its logs and error replies
// leave out, tried against the server process.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>

#include "CaseServerFixture.h"
#include "IniSetting.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"

namespace {

// Sends `bytes` on a raw connection and reads until the server closes it,
// `waitMs` pass, or (with `headersOnly`) a reply's headers are in. `closed`
// tells whether the server closed it.
QByteArray RawExchange(int port, const QByteArray& bytes, int waitMs, bool* closed = nullptr,
                       bool headersOnly = false) {
  // This runs on the calling thread with blocking waits, so no event loop is needed. A failed
  // connect returns an empty reply and leaves `closed` unset, and the callers' checks on the reply
  // then fail.
  QTcpSocket socket;
  socket.connectToHost("127.0.0.1", port);
  if (!socket.waitForConnected(3000)) return QByteArray();
  socket.write(bytes);
  socket.waitForBytesWritten(3000);
  QByteArray reply;
  QElapsedTimer clock;
  clock.start();
  // The wait is cut into slices of 50 ms so that the time bound and the socket state are looked at
  // again even when no bytes come. Waiting is also what lets the socket notice that the peer
  // closed it.
  while (clock.elapsed() < waitMs && socket.state() == QAbstractSocket::ConnectedState) {
    socket.waitForReadyRead(50);
    reply += socket.readAll();
    // The search runs over the whole reply so far, because the blank line that ends the headers
    // can arrive split over two reads.
    if (headersOnly && reply.contains("\r\n\r\n")) break;
  }
  reply += socket.readAll();
  if (closed) *closed = socket.state() != QAbstractSocket::ConnectedState;
  return reply;
}

TEST(CaseServerPort, ASecondServerOnATakenPortRefusesToStart) {
  CaseServerProcess first;
  // The two servers answer the same path with different data, so the body tells which of them took
  // a request.
  ASSERT_TRUE(first.StartScripted(R"({"rules":[{"path":"/t/ok","body":{"code":0,"data":"first"}}]})"));
  CaseServerProcess second;
  second.SetExtraArguments({"--port", QString::number(first.Port())});
  EXPECT_FALSE(second.StartScripted(R"({"rules":[{"path":"/t/ok","body":{"code":0,"data":"second"}}]})"));
  EXPECT_TRUE(second.LastError().contains("already in use")) << second.LastError().toStdString();
  // Every request still reaches the first one.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(HttpExchange("GET", QUrl(first.BaseUrl() + "/t/ok")).body.contains("first"));
}

class CaseServerLimitsTest : public CaseServerSuite<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    StartForSuite([](CaseServerProcess& server) {
      // Small limits let the tests reach them quickly: 1000 bytes for an object, 300 ms for a read
      // and 800 ms for a whole head. One process serves the suite, so its request log also holds
      // what earlier tests sent.
      server.SetExtraArguments(
          {"--max-object-bytes", "1000", "--read-timeout-ms", "300", "--header-timeout-ms", "800"});
      return server.StartStore(QStringLiteral(MOLVRA_CASESERVER_DEMO_DIR),
                               R"({"rules":[{"method":"*","path":"/echo/*","body":{"code":0}}]})");
    });
  }
  void SetUp() override {
    PointSettingsAtServer();
    IniSetting::SetLanguage(1);
  }
  static QString Login() {
    NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
    // A failed login gives an empty string, which the tests assert on before they go on.
    if (!front->Request(ServerApi::kLoginToken, REQUEST_POST, GenerateJson::BuildLoginJson("demo", "demo1234", false)))
      return QString();
    const QString token = GenerateJson::ParseToken(front->GetReplyData());
    // The token is kept in the frame, where later calls find it and where the handler test reads
    // it back for a request it builds itself.
    NetworkRequestFrame::SetLoginToken(token);
    return token;
  }
};

TEST_F(CaseServerLimitsTest, OversizedBodiesAreRefusedBeforeTheyAreRead) {
  const struct {
    const char* request;
    const char* length;
  } rows[] = {
      {"POST /login/token", "8388609"},         // JSON: 8 MiB
      {"PUT /echo/x", "99999999999999999999"},  // beyond any number
      {"POST /objects/upload", "1000000000"},   // one object and its form fields
  };
  for (const auto& row : rows) {
    // One byte of body follows the headers, so a 413 can rest on the announced length alone.
    // 8388609 is 8 * 1024 * 1024 + 1, the first length past the JSON limit.
    const QByteArray reply = RawExchange(Server().Port(),
                                         QByteArray(row.request) +
                                             " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                             "Content-Length: " +
                                             row.length + "\r\n\r\n{",
                                         2000, nullptr, true);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 413")) << row.request << ": " << reply.left(200).toStdString();
  }
  // Up to the limit a JSON call is read and answered.
  const QByteArray big = "{\"account\":\"demo\",\"pad\":\"" + QByteArray(8 * 1024 * 1024 - 64, 'a') + "\"}";
  // The body is 8388544 letters plus 27 bytes of JSON around them, 8388571 in all and 37 below the
  // limit of 8388608. It has no password, so the HTTP status is what counts here, not the outcome
  // of the login.
  EXPECT_EQ(HttpExchange("POST", QUrl(Server().BaseUrl() + "/login/token"), big, "application/json").status, 200);
}

TEST_F(CaseServerLimitsTest, UploadsUpToTheObjectLimit) {
  ASSERT_FALSE(Login().isEmpty());
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // `%2F` is an encoded slash: the prefix is `1003/`, and both keys below start with it.
  ASSERT_TRUE(front->Request(QString(ServerApi::kQiNiuToken) + "?keyPrefix=1003%2F", REQUEST_GET));
  const QString token = GenerateJson::ParseDataString(front->GetReplyData());
  // 1000 bytes is exactly the limit and 1001 the first size past it. The form around the object
  // adds bytes of its own, so the limit has to count the object alone for the first upload to
  // pass.
  EXPECT_EQ(UploadObject(Server().BaseUrl(), token, "1003/a", QByteArray(1000, 'x')).status, 200);
  EXPECT_EQ(UploadObject(Server().BaseUrl(), token, "1003/b", QByteArray(1001, 'x')).status, 413);
}

TEST_F(CaseServerLimitsTest, SlowHeadersAreCutOff) {
  // A client that stops, and one that sends a header byte now and then: the
  // first meets the read time (300 ms), the second the head's (800 ms).
  for (const int everyMs : {0, 100}) {
    SCOPED_TRACE(everyMs);
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", Server().Port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    // No blank line is ever sent, so the head stays unfinished and there is no request to answer.
    socket.write("GET /echo/x HTTP/1.1\r\nHost: x\r\nX-Slow: ");
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    // The 4 seconds only keep the test from hanging on a server that never closes; the state check
    // after the loop then fails.
    while (clock.elapsed() < 4000 && socket.state() == QAbstractSocket::ConnectedState) {
      if (everyMs > 0) socket.write("a");
      // In the second round this wait also sets the pace. A byte about every 100 ms stays within
      // the 300 ms read time, so the bound on the whole head has to end it.
      socket.waitForReadyRead(everyMs > 0 ? everyMs : 50);
      reply += socket.readAll();
    }
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(reply.contains("200 OK"));
  }
  // A head sent at once is answered as ever.
  EXPECT_EQ(HttpExchange("GET", QUrl(Server().BaseUrl() + "/echo/x")).status, 200);
}

TEST_F(CaseServerLimitsTest, AnErrorInAHandlerGetsAPlainReply) {
  ASSERT_FALSE(Login().isEmpty());
  // A plan list element that is no object makes the demo's reader throw.
  const QByteArray body = R"({"caseId":"1001","cmSchemeListVoList":[5]})";
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // The front reports failure but not what the server sent, so the same body is posted again
  // through a plain manager to see status, headers and text.
  EXPECT_FALSE(front->Request(ServerApi::kCreateMyCaseScheme, REQUEST_POST, body));
  QUrl url(Server().BaseUrl() + "/case/schemeInfo/createMyCaseScheme");
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setRawHeader("Authorization", NetworkRequestFrame::GetLoginToken().toUtf8());
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  QNetworkReply* reply = manager.post(request, body);
  // The reply cannot finish before control returns to an event loop, so connecting after the post
  // misses nothing.
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
  for (const auto& header : reply->rawHeaderPairs()) {
    EXPECT_NE(header.first.toUpper(), "EXCEPTION_WHAT");
    EXPECT_FALSE(header.second.contains("Json")) << header.first.toStdString();
  }
  // Comparing the exact bytes leaves no room for text of the exception beside the fixed message.
  EXPECT_EQ(reply->readAll(), R"({"code":10110,"data":null,"msg":"internal server error"})");
  reply->deleteLater();
  // The server goes on.
  EXPECT_TRUE(front->Request(ServerApi::WithCaseId(ServerApi::kCaseDetail, "1001"), REQUEST_GET));
}

TEST_F(CaseServerLimitsTest, RequestLogHoldsNoSecretOfTargetQueryFormOrBody) {
  // Each value is sent in one place only, so the one that a failed check prints tells which part
  // of a request got into the log.
  const QByteArray secrets[] = {"pw-in-query", "pw-in-form", "code-in-form", "tok-in-multipart", "pw-in-json"};
  QUrl url(Server().BaseUrl() + "/echo/reset");
  url.setQuery("password=pw-in-query&account=demo");
  HttpExchange("POST", url, "password=pw-in-form&checkCode=code-in-form&telephone=138",
               "application/x-www-form-urlencoded");
  HttpExchange("PUT", QUrl(Server().BaseUrl() + "/echo/json"), R"({"user":{"newPassword":"pw-in-json"}})",
               "application/json");
  // This upload has to stay the last request, since the checks on the form read the log's last
  // entry.
  UploadObject(Server().BaseUrl(), "tok-in-multipart", "1003/k", "bytes");

  const QList<QJsonObject> log = Server().RequestLog();
  ASSERT_GE(log.size(), 3);
  QString text;
  for (const QJsonObject& entry : log) text += QJsonDocument(entry).toJson();
  for (const QByteArray& secret : secrets) EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
  // Earlier tests share this log, so the search keeps the last match. The pointer goes into `log`,
  // which must stay alive and unchanged while it is used.
  const QJsonObject* reset = nullptr;
  for (const QJsonObject& entry : log)
    if (entry["path"].toString() == "/echo/reset") reset = &entry;
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ((*reset)["target"].toString(), "/echo/reset?password=***&account=demo");
  EXPECT_EQ((*reset)["query"].toObject()["account"].toString(), "demo");
  // The telephone was sent in the form body, yet it is found under `query`: the log puts the
  // fields of a URL-encoded form together with those of the target.
  EXPECT_EQ((*reset)["query"].toObject()["telephone"].toString(), "138");
  EXPECT_EQ(log.last()["form"].toObject()["key"].toString(), "1003/k");
  EXPECT_EQ(log.last()["form"].toObject()["token"].toString(), "***");
  EXPECT_FALSE(QString::fromUtf8(Server().Output()).contains("pw-in-query"));
}

}  // namespace
