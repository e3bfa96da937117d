// Where requests go: scheme choice, paths, and what is refused.
#include <gtest/gtest.h>

#include <QSettings>

#include "CaseServerFixture.h"
#include "IniSetting.h"
#include "net/NetLog.h"
#include "net/NetworkRequestFrame.h"
#include "net/NetworkSettings.h"
#include "net/ServerApi.h"

namespace {

// Plain HTTP is switched off before and after each test. The address and port are not restored, so
// each test calls Server() before it builds a URL.
class UrlPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPlainHttp(false); }
  void TearDown() override { SetPlainHttp(false); }
  static void Server(const QString& addr, int port) {
    IniSetting::SetServerAddr(addr);
    IniSetting::SetPort(port);
  }
  static void SetPlainHttp(bool allow) {
    QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
    settings.setValue(NetworkSettings::kAllowPlainHttpKey, allow ? "true" : "false");
  }
  // Only builds the address and sends nothing. An empty result means the address was refused.
  static QString Url(const QString& path, bool https = false) {
    return NetworkRequestFrame::ServerUrl(path, https).toString(QUrl::FullyEncoded);
  }
};

// Loopback hosts get http without any setting, a remote host gets it only with allowPlain, and
// https = true wins over both. The IPv6 address ::1 has to gain brackets, or its colons would run
// into the port.
TEST_F(UrlPolicyTest, SchemeByHost) {
  const struct {
    const char* host;
    bool allowPlain;
    bool https;
    const char* url;
  } rows[] = {
      {"127.0.0.1", false, false, "http://127.0.0.1:8080/case/caseInfo/getCaseDetail/7"},
      {"localhost", false, false, "http://localhost:8080/case/caseInfo/getCaseDetail/7"},
      {"::1", false, false, "http://[::1]:8080/case/caseInfo/getCaseDetail/7"},
      {"127.0.0.1", false, true, "https://127.0.0.1:8080/case/caseInfo/getCaseDetail/7"},
      {"cases.example.com", false, false, "https://cases.example.com:8080/case/caseInfo/getCaseDetail/7"},
      {"cases.example.com", true, false, "http://cases.example.com:8080/case/caseInfo/getCaseDetail/7"},
      {"10.1.2.3", true, true, "https://10.1.2.3:8080/case/caseInfo/getCaseDetail/7"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.host);
    Server(row.host, 8080);
    SetPlainHttp(row.allowPlain);
    EXPECT_EQ(Url("case/caseInfo/getCaseDetail/7", row.https), row.url);
  }
}

TEST_F(UrlPolicyTest, PlainHttpToARemoteServerWarnsOnce) {
  Server("cases.example.com", 80);
  SetPlainHttp(true);
  // The capture has to exist before the first URL is built, or a warning from that call would be
  // missed.
  LogCapture log;
  Url("a");
  Url("b");
  EXPECT_LE(log.Text().count("allowed by Setting/allowPlainHttp"), 1);
}

// Scheme and host compare without case, and the result comes back in lower case. The other parts
// must fit exactly: port 9000 instead of 8443, a user name before the host, or a host that merely
// begins with the configured one all give an empty URL.
TEST_F(UrlPolicyTest, AbsoluteUrlsOnlyOfTheConfiguredServer) {
  Server("cases.example.com", 8443);
  EXPECT_EQ(Url("https://cases.example.com:8443/a?b=1"), "https://cases.example.com:8443/a?b=1");
  EXPECT_EQ(Url("HTTPS://CASES.example.com:8443/a"), "https://cases.example.com:8443/a");
  for (const char* other : {"https://cases.example.com:9000/a", "https://evil.example/a",
                            "https://user@cases.example.com:8443/a", "http://cases.example.com.evil/a"})
    EXPECT_TRUE(Url(other).isEmpty()) << other;
  // An absolute address follows the same transport rule as a path.
  const struct {
    // `https` is what the caller asks for and `url` what it passes. An http address is refused
    // when https is asked for, even on loopback or with allowPlain set, while an https address is
    // fine when https is not asked for.
    const char* host;
    bool allowPlain;
    bool https;
    const char* url;
    bool accepted;
  } schemes[] = {
      {"cases.example.com", false, false, "http://cases.example.com:8443/a", false},
      {"cases.example.com", true, false, "http://cases.example.com:8443/a", true},
      {"cases.example.com", true, true, "http://cases.example.com:8443/a", false},
      {"127.0.0.1", false, false, "http://127.0.0.1:8443/a", true},
      {"127.0.0.1", false, true, "http://127.0.0.1:8443/a", false},
      {"127.0.0.1", false, false, "https://127.0.0.1:8443/a", true},
  };
  for (const auto& row : schemes) {
    SCOPED_TRACE(row.url);
    Server(row.host, 8443);
    SetPlainHttp(row.allowPlain);
    EXPECT_EQ(Url(row.url, row.https).isEmpty(), !row.accepted);
  }
  Server("cases.example.com", 8443);
  SetPlainHttp(false);
  // "http" elsewhere is no scheme: the path goes to the configured server.
  EXPECT_EQ(Url("case/x?q=http://evil.example"), "https://cases.example.com:8443/case/x?q=http://evil.example");
}

TEST_F(UrlPolicyTest, NoServerConfiguredMeansNoUrl) {
  Server("", 80);
  EXPECT_TRUE(Url("login/token").isEmpty());
}

// User text is percent-encoded, so the & and = of "a&b=c" cannot start a new query parameter. An
// empty status drops queryStatus altogether, but queryParam stays even when empty.
TEST(ServerApiPaths, Patterns) {
  using namespace ServerApi;
  EXPECT_EQ(WithCaseId(kCaseDetail, "7"), "case/caseInfo/getCaseDetail/7");
  EXPECT_EQ(CaseListPath(kMyCaseList, 1, 10, "24,27", "li wei"),
            "case/caseInfo/myCaseList/1/10?queryStatus=24,27&queryParam=li%20wei");
  EXPECT_EQ(CaseListPath(kMyCaseList, 2, 10, "", "a&b=c"), "case/caseInfo/myCaseList/2/10?queryParam=a%26b%3Dc");
  EXPECT_EQ(CaseListPath(kDesignCenterCaseList, 3, 30, "", ""), "case/caseInfo/designCenterCaseList/3/30?queryParam=");
  EXPECT_EQ(RelatedCasesPath("1001"), "case/client/getCaseListInfo/1001/1/30");
  // The leading slash of an object key must not double the one in the path, so keys with and
  // without it give the same form.
  EXPECT_EQ(ModifyUserIconPath("/1/avatar 1.png-5-u"), "auth/sysUser/modifyUserIcon/1/avatar%201.png-5-u");
  EXPECT_EQ(ModifyUserIconPath("1/a.png"), "auth/sysUser/modifyUserIcon/1/a.png");
  // 1 adds the English marker to the path, 0 adds nothing.
  EXPECT_EQ(AuditProcessPath("1001", 1), "case/client/caseAuditProcess/1001?lang=en");
  EXPECT_EQ(AuditProcessPath("1001", 0), "case/client/caseAuditProcess/1001");
  EXPECT_EQ(CaseWithTwoNumbers(kSubmitMyCase, "1001", -1, -1), "case/caseStatus/submitMyCase/1001/-1/-1");
  EXPECT_EQ(Path(kSoftVersion, {"1.01.009.0002"}), "resource/softInfo/getSoftVersion/1.01.009.0002");
}

// A leading or trailing slash and a query do not hide an endpoint, but the rest has to match
// whole: login/tokens is not login/token.
TEST(ServerApiPaths, TokenIssuingEndpoints) {
  for (const char* path : {"login/token", "/login/token", "/case/fileInfo/qiNiuToken?x=1", "case/fileInfo/qiNiuToken/"})
    EXPECT_TRUE(ServerApi::IssuesToken(path)) << path;
  for (const char* path : {"login/tokens", "case/fileInfo/qiNiuTokenX", "auth/sysUser", ""})
    EXPECT_FALSE(ServerApi::IssuesToken(path)) << path;
}

TEST(NetLogRedaction, SecretsAtAnyDepth) {
  // The expected keys are in alphabetical order because QJsonObject sorts them when the body is
  // written back, so "list" moves ahead of "token".
  EXPECT_EQ(NetLog::RedactBody(R"({"code":0,"data":{"token":"t1","user":{"password":"p","name":"n"},)"
                               R"("list":[{"checkCode":"c"},{"rePassword":"r","newPassword":"q"}]}})"),
            R"({"code":0,"data":{"list":[{"checkCode":"***"},{"newPassword":"***","rePassword":"***"}],)"
            R"("token":"***","user":{"name":"n","password":"***"}}})");
  // A body that does not parse is replaced by its length, so none of its text reaches the log;
  // "token=abc" is 9 bytes.
  EXPECT_EQ(NetLog::RedactBody("token=abc"), "<9 bytes, not JSON>");
  // The token inside fileUrlQiNiu is masked in place and the rest of the address kept, while the
  // same pattern in the field "u" is left alone.
  EXPECT_EQ(NetLog::RedactBody(
                R"({"data":[{"fileUrlQiNiu":"http://files.example/1/s0.stl?e=9&token=sig","u":"a?token=b"}]})"),
            R"({"data":[{"fileUrlQiNiu":"http://files.example/1/s0.stl?e=9&token=***","u":"a?token=b"}]})");
  // The user name and password before the host are dropped entirely, not masked.
  EXPECT_EQ(NetLog::RedactUrl(QUrl("https://u:pw@files.example/a?e=1&token=abc")),
            "https://files.example/a?e=1&token=***");
}

}  // namespace
