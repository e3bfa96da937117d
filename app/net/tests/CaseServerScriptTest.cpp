// The scripted case server played into part of a session: a script written
// anew takes over from the next request, a broken one leaves the rules in
// force, and padded replies grow past a client's bound and stay JSON.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "CaseServerFixture.h"

namespace {

const QByteArray kFirst = R"({"rules":[{"path":"/t/a","body":{"code":0,"data":"first"}}]})";

QByteArray Get(const CaseServerProcess& server, const char* path) {
  return HttpExchange("GET", QUrl(server.BaseUrl() + path)).body;
}

TEST(CaseServerScriptTest, ARewrittenScriptAnswersFromTheNextRequest) {
  CaseServerProcess server;
  ASSERT_TRUE(server.StartScripted(kFirst)) << server.LastError().toStdString();
  EXPECT_TRUE(Get(server, "/t/a").contains("first"));
  // Same size as the first script: the change must still be seen.
  ASSERT_TRUE(server.SetScript(R"({"rules":[{"path":"/t/a","body":{"code":0,"data":"secnd"}}]})"));
  EXPECT_TRUE(Get(server, "/t/a").contains("secnd"));
  // A rule's uses start again with the new script.
  ASSERT_TRUE(server.SetScript(R"({"rules":[{"path":"/t/a","times":1,"body":{"code":0,"data":"once"}}]})"));
  EXPECT_TRUE(Get(server, "/t/a").contains("once"));
  EXPECT_EQ(HttpExchange("GET", QUrl(server.BaseUrl() + "/t/a")).status, 404);
  ASSERT_TRUE(server.SetScript(R"({"rules":[{"path":"/t/a","times":1,"body":{"code":0,"data":"once"}}]} )"));
  EXPECT_TRUE(Get(server, "/t/a").contains("once"));
}

TEST(CaseServerScriptTest, ABrokenScriptLeavesTheRulesInForce) {
  CaseServerProcess server;
  ASSERT_TRUE(server.StartScripted(kFirst)) << server.LastError().toStdString();
  for (const QByteArray& broken : {QByteArray(R"({"rules":[{"path":)"), QByteArray(R"({"rules":5})"), QByteArray()}) {
    SCOPED_TRACE(broken.toStdString());
    ASSERT_TRUE(server.SetScript(broken));
    EXPECT_TRUE(Get(server, "/t/a").contains("first"));
  }
}

TEST(CaseServerScriptTest, PaddedRepliesGrowAndStayJson) {
  CaseServerProcess server;
  const QString store = QStringLiteral(MOLVRA_CASESERVER_DEMO_DIR);
  ASSERT_TRUE(server.StartStore(store, R"({"rules":[
    {"path":"/t/a","padBytes":9437184,"body":{"code":0,"data":"padded"}},
    {"method":"POST","path":"/login/token","padBytes":1000,"passThrough":true}]})"))
      << server.LastError().toStdString();
  const QByteArray own = Get(server, "/t/a");
  EXPECT_GT(own.size(), 9437184);
  EXPECT_EQ(QJsonDocument::fromJson(own).object().value("data").toString(), "padded");
  // The store's own reply, padded on its way out.
  const HttpReply login = HttpExchange("POST", QUrl(server.BaseUrl() + "/login/token"),
                                       R"({"account":"demo","password":"demo1234"})", "application/json");
  EXPECT_EQ(login.status, 200);
  EXPECT_TRUE(login.body.endsWith(QByteArray(1000, ' ')));
  EXPECT_EQ(QJsonDocument::fromJson(login.body).object().value("code").toInt(-1), 0)
      << login.body.left(200).toStdString();
}

}  // namespace
