// The request front against the local case server in scripted mode.
#include <gtest/gtest.h>

#include <QTimer>

#include "CaseServerFixture.h"
#include "IniSetting.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"

namespace {

// Drives NetworkRequestFrame against a scripted local server and compares both ends: the result,
// flag, reply and error text on the client side, and the method, target, body and authorization in
// the server's request log. Each rule maps a path to one kind of answer, such as a server code, an
// HTTP error, a delay or a dropped connection. The front is a single shared instance whose token
// and timeouts are static, so the fixture sets them anew for each test. Tests for refused requests
// compare the log size before and after, which shows that nothing was sent.
const char* const kScript = R"({
  "token": "tok-123",
  "rules": [
    {"path": "/case/caseInfo/getCaseDetail/7", "body": {"code": 0, "data": {"caseId": "7"}}},
    {"path": "/t/ok", "body": {"code": 0, "data": 1}},
    {"path": "/t/codestr", "body": {"code": "0"}},
    {"path": "/t/nonjson", "contentType": "text/plain", "bodyText": "hello"},
    {"path": "/t/err", "body": {"code": 999, "msg": "x"}},
    {"path": "/t/errnomsg", "body": {"code": 999}},
    {"path": "/t/fraction", "body": {"code": 999.5, "msg": "half"}},
    {"path": "/t/seq", "times": 1, "body": {"code": 999, "msg": "first"}},
    {"path": "/t/seq", "body": {"code": 0}},
    {"path": "/t/loginfailed", "body": {"code": 10010, "msg": "ignored"}},
    {"path": "/t/404", "status": 404, "body": {"code": 0}},
    {"path": "/t/500", "status": 500, "body": {"code": 0}},
    {"path": "/t/busy", "status": 500, "body": {"code": 500, "msg": "server busy"}},
    {"path": "/t/huge", "padToBytes": 9437184, "body": {"code": 0}},
    {"path": "/t/slow", "delayMs": 1500, "body": {"code": 0}},
    {"path": "/t/drop", "drop": true},
    {"path": "/t/empty", "bodyText": ""},
    {"path": "/t/buckets", "bodyText": "{\"code\":0,\"data\":\"https://molvraai-static-global.x/a molvraai-vexaform-global\"}"},
    {"path": "/t/buckets-raw", "contentType": "application/octet-stream",
     "bodyText": "{\"code\":0,\"data\":\"https://molvraai-static-global.x/a\"}"},
    {"path": "/t/short", "delayMs": 300, "body": {"code": 0, "data": "outer"}},
    {"method": "*", "path": "/echo/*", "body": {"code": 0}}
  ]
})";

// What Qt says of a connection closed before the promised body.
const char* const kDroppedText = "Connection closed";

// The server and its script are shared by the suite, so a rule with a "times" count stays used up
// once a test has consumed it.
class RequestFrameTest : public CaseServerSuite<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    StartForSuite([](CaseServerProcess& server) { return server.StartScripted(kScript); });
  }
  void SetUp() override {
    PointSettingsAtServer();
    IniSetting::SetLanguage(1);
    // 700 ms lies between the 300 ms delay of /t/short, which must succeed, and the 1500 ms of
    // /t/slow, which must time out.
    NetworkRequestFrame::SetRequestTimeoutMs(700);
    NetworkRequestFrame::SetContentTimeoutMs(700);
    NetworkRequestFrame::SetLoginToken("tok-123");
  }
  // The timeouts are static and would otherwise stay at 700 ms for the other tests in this
  // program.
  void TearDown() override {
    NetworkRequestFrame::SetRequestTimeoutMs(60000);
    NetworkRequestFrame::SetContentTimeoutMs(60000);
  }
  // Gives an empty object when nothing was logged, so the checks on its fields fail with a
  // readable message and do not read past the log.
  static QJsonObject LastRequest() {
    const auto log = Server().RequestLog();
    return log.isEmpty() ? QJsonObject() : log.last();
  }

  NetworkRequestFrame* front_ = NetworkRequestFrame::GetInstance();
};

TEST_F(RequestFrameTest, SendsJsonTypeAndTokenToTheConfiguredServer) {
  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId(ServerApi::kCaseDetail, "7"), REQUEST_GET));
  EXPECT_EQ(front_->GetResultFlag(), REQUEST_RESULT_OK);
  EXPECT_EQ(front_->GetReplyData(), R"({"code":0,"data":{"caseId":"7"}})");
  const QJsonObject request = LastRequest();
  EXPECT_EQ(request["method"].toString(), "GET");
  EXPECT_EQ(request["target"].toString(), "/case/caseInfo/getCaseDetail/7");
  EXPECT_EQ(request["contentType"].toString(), "application/json");
  EXPECT_EQ(request["auth"].toString(), "valid");
}

TEST_F(RequestFrameTest, WithoutTokenSendsNoAuthorizationAndSaysSo) {
  // SetUp has set a token, so it must be removed first. The request still goes out, without
  // authorization and with a line in the log.
  NetworkRequestFrame::ClearLoginToken();
  {
    LogCapture log;
    EXPECT_TRUE(front_->Request("case/caseInfo/getCaseDetail/7", REQUEST_GET));
    EXPECT_TRUE(log.Contains("m_loginToken is empty!"));
  }
  EXPECT_EQ(LastRequest()["auth"].toString(), "none");
  NetworkRequestFrame::SetLoginToken("");  // an empty token changes nothing
  EXPECT_TRUE(NetworkRequestFrame::GetLoginToken().isEmpty());
  // An empty token is ignored in both states: with none set there is still none, and with one set
  // it stays. Logging out therefore needs ClearLoginToken.
  NetworkRequestFrame::SetLoginToken("tok-123");
  NetworkRequestFrame::SetLoginToken("");
  EXPECT_EQ(NetworkRequestFrame::GetLoginToken(), "tok-123");
}

TEST_F(RequestFrameTest, ReplyTable) {
  struct Row {
    const char* path;
    bool ok;
    int flag;
    const char* error;  // the exact error text of that call
  };
  // In this order, each row after a failure of another kind: the text is
  // always the call's own.
  const Row rows[] = {
      {"t/ok", true, 0, ""},
      {"t/codestr", true, 0, ""},  // no numeric code: counts as success
      {"t/nonjson", true, 0, ""},  // not JSON: counts as success
      {"t/err", false, 2, "x"},
      {"t/errnomsg", false, 2, ""},
      {"t/fraction", false, 2, "half"},
      {"t/seq", false, 2, "first"},  // a rule used up gives way to the next
      {"t/seq", true, 0, ""},
      {"t/loginfailed", false, 2, "login failed"},             // the table wins over "msg"
      {"t/busy", false, 1, "HTTP 500 Internal Server Error"},  // an error status: its body is not read
      {"t/slow", false, 1, "Time out"},
      {"t/huge", false, 1, "The server's reply is larger than 8 MiB"},
      {"t/drop", false, 1, kDroppedText},
      {"t/ok", true, 0, ""},
      {"t/404", false, 1, "HTTP 404 Not Found"},
      {"t/slow", false, 1, "Time out"},
      {"t/500", false, 1, "HTTP 500 Internal Server Error"},
      {"t/empty", false, 1, "The server's reply is empty"},
      {"t/loginfailed", false, 2, "login failed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(front_->Request(row.path, REQUEST_GET), row.ok);
    EXPECT_EQ(front_->GetResultFlag(), row.flag);
    EXPECT_EQ(front_->GetErrorMessage().toStdString(), row.error);
    // For flag 1 the reply must be empty, so data from an earlier successful row cannot be taken
    // for this call's answer.
    if (row.flag == 1) EXPECT_TRUE(front_->GetReplyData().isEmpty());
  }
}

TEST_F(RequestFrameTest, BucketWordsRewrittenInTextRepliesOnly) {
  ASSERT_TRUE(front_->Request("t/buckets", REQUEST_GET));
  // In both words "global" is replaced by "cd" and the rest of the text stays as it was.
  EXPECT_EQ(front_->GetReplyData(), R"({"code":0,"data":"https://molvraai-static-cd.x/a molvraai-vexaform-cd"})");
  ASSERT_TRUE(front_->Request("t/buckets-raw", REQUEST_GET));
  // The same words in an application/octet-stream reply pass unchanged, so the content type
  // decides and not the content.
  EXPECT_TRUE(front_->GetReplyData().contains("molvraai-static-global"));
}

TEST_F(RequestFrameTest, MethodsAndBodies) {
  const QByteArray body = R"({"a":1})";
  const struct {
    RequestMethod method;
    const char* name;
    // All four calls are given the same body, but GET and DELETE send none.
    const char* sentBody;
  } rows[] = {{REQUEST_GET, "GET", ""},
              {REQUEST_POST, "POST", R"({"a":1})"},
              {REQUEST_PUT, "PUT", R"({"a":1})"},
              {REQUEST_DELETE, "DELETE", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(front_->Request("echo/x", row.method, body));
    EXPECT_EQ(LastRequest()["method"].toString(), row.name);
    EXPECT_EQ(LastRequest()["body"].toString(), row.sentBody);
  }
  const int before = Server().RequestLog().size();
  // 7 matches none of the four methods. The call must fail before anything reaches the network,
  // which the unchanged log size confirms.
  EXPECT_FALSE(front_->Request("echo/x", static_cast<RequestMethod>(7), body));
  EXPECT_EQ(front_->GetResultFlag(), REQUEST_RESULT_NO_REPLY);
  EXPECT_EQ(front_->GetErrorMessage(), "The request was not sent: unknown method");
  EXPECT_EQ(Server().RequestLog().size(), before);  // nothing sent
}

TEST_F(RequestFrameTest, OutsideValuesArePercentEncoded) {
  // The slash, ampersand and question mark become %2F, %26 and %3F, so the id stays one path
  // segment and cannot start a query.
  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId("echo/case", "a/b&c?d"), REQUEST_GET));
  EXPECT_EQ(LastRequest()["target"].toString(), "/echo/case/a%2Fb%26c%3Fd");
  const int before = Server().RequestLog().size();
  // Dots are left alone by percent-encoding, so "." and ".." would act as path steps and lead to
  // another address. The front refuses them, and also the encoded form %2e%2E.
  for (const char* id : {"..", "."})
    EXPECT_FALSE(front_->Request(ServerApi::WithCaseId("echo/case", id), REQUEST_GET)) << id;
  EXPECT_FALSE(front_->Request("echo/case/%2e%2E/x", REQUEST_GET));
  EXPECT_EQ(Server().RequestLog().size(), before);
  // Encoded once more, the same text is an ordinary segment.
  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId("echo/case", "%2e%2E"), REQUEST_GET));
  EXPECT_EQ(LastRequest()["target"].toString(), "/echo/case/%252e%252E");

  // The value holds an ampersand, an equals sign, a plus, a space and a non-ASCII letter. It must
  // arrive as one queryParam, leaving queryStatus at "24,27" and not at 1.
  const QString search = QString::fromUtf8("x&queryStatus=1 +http://evil 李");
  ASSERT_TRUE(front_->Request(ServerApi::CaseListPath("echo/list", 2, 20, "24,27", search), REQUEST_GET));
  const QJsonObject request = LastRequest();
  EXPECT_EQ(request["path"].toString(), "/echo/list/2/20");
  EXPECT_EQ(request["query"].toObject()["queryStatus"].toString(), "24,27");
  EXPECT_EQ(request["query"].toObject()["queryParam"].toString(), search);
  EXPECT_EQ(request["auth"].toString(), "valid");  // "http" inside a value changes nothing
}

TEST_F(RequestFrameTest, TokenNeverLeavesForAnotherHost) {
  LogCapture log;
  const int before = Server().RequestLog().size();
  EXPECT_FALSE(front_->Request("http://198.51.100.7:1/steal", REQUEST_GET));
  EXPECT_EQ(front_->GetResultFlag(), REQUEST_RESULT_NO_REPLY);
  EXPECT_EQ(front_->GetErrorMessage(), "The request was not sent: not an address of the configured server");
  // Everything before the @ is user information, so this text begins like the configured server
  // while its real host is 198.51.100.7. A check on the start of the string would let it through.
  EXPECT_FALSE(front_->Request(QString("http://127.0.0.1:%1@198.51.100.7/x").arg(Server().Port()), REQUEST_GET));
  EXPECT_EQ(Server().RequestLog().size(), before);
  // An absolute address of the configured server itself is fine.
  EXPECT_TRUE(front_->Request(Server().BaseUrl() + "/t/ok", REQUEST_GET));
  EXPECT_EQ(LastRequest()["auth"].toString(), "valid");
  // The capture spans the refused and the accepted requests, so the token must not show up in the
  // log for either.
  EXPECT_FALSE(log.Contains("tok-123"));
}

TEST_F(RequestFrameTest, UrlContentCarriesNoTokenAndKeepsBytes) {
  // This path fetches the given URL as it is: no token, no JSON content type, and no replacement
  // of the bucket words that Request makes for the same reply.
  const QByteArray bytes = front_->GetUrlContent(Server().BaseUrl() + "/t/buckets");
  EXPECT_EQ(bytes, R"({"code":0,"data":"https://molvraai-static-global.x/a molvraai-vexaform-global"})");
  EXPECT_EQ(LastRequest()["auth"].toString(), "none");
  EXPECT_EQ(LastRequest()["contentType"].toString(), "");
  // Without a scheme the text gets one (plain HTTP for a loopback address).
  EXPECT_FALSE(front_->GetUrlContent(QString("127.0.0.1:%1/t/ok").arg(Server().Port())).isEmpty());
  // An HTTP error gives empty bytes; there is no error body for the caller to mistake for content.
  EXPECT_TRUE(front_->GetUrlContent(Server().BaseUrl() + "/t/404").isEmpty());
}

TEST_F(RequestFrameTest, UrlContentTimesOutOnSilence) {
  // 300 ms is below the 1500 ms delay of /t/slow. The caller gets empty bytes as for other
  // failures, so the log line is what names the timeout.
  NetworkRequestFrame::SetContentTimeoutMs(300);
  LogCapture log;
  EXPECT_TRUE(front_->GetUrlContent(Server().BaseUrl() + "/t/slow").isEmpty());
  EXPECT_TRUE(log.Contains("timeout"));
}

TEST_F(RequestFrameTest, SecondRequestDuringTheWaitIsRefused) {
  // Starts as true so that the false expected below can only come from the inner call having run
  // and been refused.
  bool innerResult = true;
  // Request runs an event loop while it waits, so this timer fires after 50 ms, inside the 300 ms
  // wait of the outer call.
  QTimer::singleShot(50, [&] { innerResult = front_->Request("t/err", REQUEST_GET); });
  ASSERT_TRUE(front_->Request("t/short", REQUEST_GET));
  EXPECT_FALSE(innerResult);
  // The refused inner call must leave the shared instance alone: flag and reply still belong to
  // the outer request, whose data is "outer".
  EXPECT_EQ(front_->GetResultFlag(), REQUEST_RESULT_OK);
  EXPECT_EQ(GenerateJson::ParseDataString(front_->GetReplyData()), "outer");
}

}  // namespace
