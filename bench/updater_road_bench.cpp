// The updater's incremental road for 25 files of 4 MB from the local case
// server: the file list, the pool of downloads with every digest checked, and
// the placement. Peer: the same bytes fetched one after another by one
// QNetworkAccessManager, without checks.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "update/DownloadThread.h"
#include "update/FilePlacement.h"
#include "update/GenerateJson.h"
#include "update/IniSetting.h"
#include "update/NetworkRequestFrame.h"
#include "update/UpdatePaths.h"
#include "update/UpdaterSeams.h"
#include "app/net/tests/CaseServerFixture.h"

namespace {

// Serves an update from a temporary store through a local server process and times two ways of
// fetching it. Start fills the store, starts the server and writes its address into the updater's
// settings; List then asks for the file list and has targets built for its records. The road hands
// the records to DownloadThread and FilePlacement, while the peer fetches their URLs itself. main
// has to set the environment before the first call of Store.
constexpr int kFiles = 25;
constexpr int kBytes = 4 * 1024 * 1024;

// ru_maxrss is a high-water mark, in kilobytes on Linux, and never falls, so the peer, which is
// registered second, reports at least the road's peak when both run.
double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

struct UpdateStore {
  QTemporaryDir store;
  QTemporaryDir install;
  // Declared after both folders, so the server object is destroyed before they are removed.
  CaseServerProcess server;
  bool Start() {
    QDir().mkpath(store.filePath("updates/2.0.0/bin"));
    QByteArray body(kBytes, '\0');
    // The pattern repeats after 256 bytes and begins 7, 138, 13 (269 - 256). The largest product,
    // 4194303 * 131, still fits an int.
    for (int i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 131 + 7);
    for (int i = 0; i < kFiles; ++i) {
      QFile file(store.filePath(QString("updates/2.0.0/bin/f%1.dll").arg(i)));
      if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size()) return false;
    }
    for (const char* name : {"users.json", "cases.json"}) {
      QFile file(store.filePath(name));
      if (!file.open(QIODevice::WriteOnly) || file.write("[]") != 2) return false;
    }
    QFile server_json(store.filePath("server.json"));
    if (!server_json.open(QIODevice::WriteOnly)) return false;
    server_json.write(R"({"softVersion":"2.0.0"})");
    server_json.close();
    if (!server.StartStore(store.path())) return false;
    update::SetInstallFolder(install.path());
    QDir().mkpath(QFileInfo(update::IniSetting::GetConfigFilePath()).absolutePath());
    // Written last, as the port is read from the started server. QSettings saves its changes at
    // the latest when it is destroyed on return.
    QSettings settings(update::IniSetting::GetConfigFilePath(), QSettings::IniFormat);
    settings.setValue("Setting/serverAddr", "127.0.0.1");
    settings.setValue("Setting/port", server.Port());
    return true;
  }
  QList<update::FileStat> List() {
    update::NetworkRequestFrame& frame = update::NetworkRequestFrame::GetInstance();
    if (!frame.Request("resource/softInfo/getUpdateFiles/2.0.0", 0, QByteArray(), false)) return {};
    QList<update::FileStat> records = update::GenerateJson::ParseUpdateFileList(frame.GetReplyData());
    if (!update::BuildTargets(records, install.path(), nullptr)) return {};
    return records;
  }
};

UpdateStore& Store() {
  static UpdateStore store;
  static const bool started = store.Start();
  if (!started) std::abort();
  return store;
}

void BM_IncrementalRoad(benchmark::State& state) {
  UpdateStore& store = Store();
  for (auto _ : state) {
    const QList<update::FileStat> records = store.List();
    update::DownloadThread worker;
    // Stays -1 if the signal never comes, so both that and a non-empty list count as failure
    // below. The value is tested right after onDownloadStart, so the signal has to arrive before
    // that call returns.
    int failed = -1;
    QObject::connect(&worker, &update::DownloadThread::tirggerOnFinishDownload,
                     [&](const QList<update::FileStat>& list) { failed = list.size(); });
    worker.onDownloadStart(records);
    if (failed != 0 || !update::FilePlacement::PlaceAll(records, nullptr)) state.SkipWithError("road failed");
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_IncrementalRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SequentialPeer(benchmark::State& state) {
  UpdateStore& store = Store();
  const QList<update::FileStat> records = store.List();
  QNetworkAccessManager manager;
  for (auto _ : state) {
    qint64 total = 0;
    for (const update::FileStat& record : records) {
      QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(record.fileUrlQiNiu)));
      QEventLoop loop;
      QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
      loop.exec();
      total += reply->readAll().size();
      reply->deleteLater();
    }
    // The full sum is 25 * 4194304 = 104857600 bytes. An empty list from a failed List leaves
    // total at 0 and is caught here too.
    if (total != qint64(kFiles) * kBytes) state.SkipWithError("peer failed");
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_SequentialPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  // Set before the application object exists, so that paths Qt derives from these variables lie in
  // the temporary home and not in the user's own.
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/share").toLocal8Bit());
  qputenv("MOLVRA_CASESERVER", MOLVRA_CASESERVER_PROGRAM);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("MolvraUpdate");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
