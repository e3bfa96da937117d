// Sequential requests through the request front to the local case server.
// Every call builds its own network access manager, so this shows what a
// case-list load or a login (several calls in a row) pays per call.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/net/tests/CaseServerFixture.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "QtBenchMain.h"

namespace {

const char* const kScript = R"({"token":"bench","rules":[
  {"path":"/case/caseInfo/getCaseDetail/7","body":{"code":0,"data":{"caseId":"7","patientName":"x","gender":1,"age":30}}}
]})";

void BM_SequentialRequests(benchmark::State& state) {
  CaseServerProcess server;
  if (!server.StartScripted(kScript)) {
    state.SkipWithError(server.LastError().toStdString().c_str());
    return;
  }
  server.PointSettingsAtServer();
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  NetworkRequestFrame::SetLoginToken("bench");
  const QString path = ServerApi::WithCaseId(ServerApi::kCaseDetail, "7");
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i)
      if (!front->Request(path, REQUEST_GET)) state.SkipWithError("request failed");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SequentialRequests)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks<QCoreApplication>(argc, argv, MOLVRA_CASESERVER_PROGRAM); }
