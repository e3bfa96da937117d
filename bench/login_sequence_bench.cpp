// The three calls of a sign-in ("login/token", "auth/sysUser",
// "auth/sysUser/view") through the request front against the local case
// server in demo mode, with the parsing the login page does. Median of 20.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "SessionStore.h"
#include "app/net/tests/CaseServerFixture.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "QtBenchMain.h"

namespace {

// Times one complete sign-in against a server process started for the run. The order of the calls
// matters: the token parsed from the first reply is set before the two later requests, and each
// reply is parsed before the next request replaces it. The user, role and permissions end up in
// the shared SessionStore.
void BM_LoginSequence(benchmark::State& state) {
  CaseServerProcess server;
  if (!server.StartDemo()) {
    state.SkipWithError(server.LastError().toStdString().c_str());
    return;
  }
  // Must come before the first request, so that the requests go to the server just started.
  server.PointSettingsAtServer();
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  const QByteArray body = GenerateJson::BuildLoginJson("demo", "demo1234", false);
  for (auto _ : state) {
    // Drops the token of an earlier sign-in, so that the login request starts without one.
    NetworkRequestFrame::ClearLoginToken();
    if (!front->Request(ServerApi::kLoginToken, REQUEST_POST, body)) state.SkipWithError("login/token failed");
    NetworkRequestFrame::SetLoginToken(GenerateJson::ParseToken(front->GetReplyData()));
    if (!front->Request(ServerApi::kSysUser, REQUEST_GET)) state.SkipWithError("auth/sysUser failed");
    const UserInfo user = GenerateJson::ParseUserInfo(front->GetReplyData());
    SessionStore::GetInstance().SetUserInfo(user);
    SessionStore::GetInstance().SetRoleId(user.position);
    if (!front->Request(ServerApi::kSysUserView, REQUEST_GET)) state.SkipWithError("auth/sysUser/view failed");
    QStringList permissions;
    for (const QString& id : GenerateJson::ParseDataStringList(front->GetReplyData())) permissions << id;
    SessionStore::GetInstance().SetPermissions(permissions);
  }
}
// One sign-in per repetition, so the aggregates are taken over 20 separate sign-ins, each with its
// own server start outside the timed loop. The minimum is added by hand because the library's own
// aggregates do not include it.
BENCHMARK(BM_LoginSequence)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks<QCoreApplication>(argc, argv, MOLVRA_CASESERVER_PROGRAM); }
