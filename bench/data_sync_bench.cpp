// The data sync against the local case server: a whole case downloaded
// (beside bare QNetworkAccessManager GETs of the same files, 10 at a time),
// an upload with the GUI thread's longest stall, and the comparison and the
// local scan on their own.
//   data_sync_bench --benchmark_filter=Download   (300 files, about 1 GB)
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "IniSetting.h"
#include "app/net/tests/CaseServerFixture.h"
#include "net/DataSync.h"
#include "net/DownloadThread.h"
#include "net/FileCompare.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "QtBenchMain.h"

namespace {

// Linux reports ru_maxrss in KiB, so the division gives MiB. The value is the high-water mark of
// the whole process and never falls, so a benchmark that runs later reports at least what an
// earlier one reached.
double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// A store whose case "B1" holds `count` gum files of `bytes` each.
struct DownloadStore {
  // Members are destroyed in reverse order, so the server goes before the folder it was started
  // on.
  QTemporaryDir dir;
  CaseServerProcess server;
  // Writes the object files and the case list first, then starts the server on the folder, then
  // points the settings at it and logs in. The first step that fails ends the start with false,
  // and an empty login result counts as a failure.
  bool Start(int count, int bytes) {
    if (!WriteSyncStore(dir.path(), {"B1"})) return false;
    QJsonArray files;
    QByteArray body(bytes, '\0');
    // The pattern runs 7, 138, 13 and so on, and repeats after 256 bytes because 131 is odd. For
    // the 3,584,000 bytes used here the product stays below 470 million, well inside an int.
    for (int i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 131 + 7);
    QDir().mkpath(dir.filePath("objects/B1/UserDataInfo/Treatment"));
    for (int i = 0; i < count; ++i) {
      const QString name = QString("Upper_gum_%1.ctm").arg(i, 3, 10, QChar('0'));
      const QString key = "B1/UserDataInfo/Treatment/" + name;
      // The path below objects/ is the same key that the case list records, so the two must change
      // together.
      QFile object(dir.filePath("objects/" + key));
      if (!object.open(QIODevice::WriteOnly) || object.write(body) != body.size()) return false;
      files.append(
          QJsonObject{{"fileName", name}, {"fileKeyId", 19}, {"key", key}, {"updateTime", "2026-07-15T10:00:00Z"}});
    }
    const QJsonArray cases{QJsonObject{{"caseId", "B1"}, {"files", files}}};
    QFile casesFile(dir.filePath("cases.json"));
    if (!casesFile.open(QIODevice::WriteOnly)) return false;
    casesFile.write(QJsonDocument(cases).toJson());
    // Closing flushes the buffered JSON, so the list is complete on disk before the server starts.
    casesFile.close();
    if (!server.StartStore(dir.path())) return false;
    server.PointSettingsAtServer();
    return !LoginToSyncStore().isEmpty();
  }
};

// Shared by the two download benchmarks and built on first use, so a filter that leaves both out
// does not pay for writing the files. It then stays null, and the delete in main does nothing.
DownloadStore* g_downloadStore = nullptr;

DownloadStore* TheDownloadStore(benchmark::State& state) {
  if (!g_downloadStore) {
    g_downloadStore = new DownloadStore;
    if (!g_downloadStore->Start(300, 3500 * 1024)) {
      state.SkipWithError(("no store: " + g_downloadStore->server.LastError()).toStdString().c_str());
      return nullptr;
    }
  }
  return g_downloadStore;
}

void BM_SyncDownload(benchmark::State& state) {
  if (!TheDownloadStore(state)) return;
  int finishes = 0, fails = 0;
  for (auto _ : state) {
    // A new empty work folder for each iteration means no file from the last round is there to be
    // taken as present. It is declared before the sync, so it outlives it.
    QTemporaryDir work;
    IniSetting::SetWorkDir(work.path());
    DataSync sync;
    int ended = 0;
    QObject::connect(&sync, &DataSync::finishDataSync, [&](DataSyncResult& result, const int&, const int&) {
      // Counted instead of flagged, so that a second finish signal arriving before the wait
      // returns shows as more than one finish per run.
      ++ended;
      fails += result.GetFailCount();
    });
    sync.SetSyncType(2);
    sync.SetSyncFileType(0);
    if (!sync.StartDataSync("B1", {})) state.SkipWithError("the sync did not start");
    // Runs the event loop for at most ten minutes. The result is not tested here: a timeout leaves
    // ended at 0 and pulls finishes_per_run below 1.
    QTest::qWaitFor([&] { return ended > 0; }, 600000);
    finishes += ended;
  }
  state.counters["finishes_per_run"] = static_cast<double>(finishes) / state.iterations();
  state.counters["failed"] = fails;
  state.counters["peak_rss_mb"] = PeakRssMb();
}
// Wall time is what counts, because this thread mostly waits for transfers and its CPU time would
// say little.
BENCHMARK(BM_SyncDownload)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The peer: the same signed URLs, 10 GETs at a time on one manager, each
// body written to its file.
void BM_BareDownload(benchmark::State& state) {
  if (!TheDownloadStore(state)) return;
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // The list is fetched once before the loop, so the request for it stays out of the timing.
  if (!front->Request(ServerApi::WithCaseId(ServerApi::kPcFiles, "B1"), REQUEST_GET)) {
    state.SkipWithError("no file list");
    return;
  }
  const QList<FileStat> files = GenerateJson::ParseRemoteFileList(front->GetReplyData());
  int failed = 0;
  for (auto _ : state) {
    QTemporaryDir work;
    QNetworkAccessManager manager;
    int next = 0, running = 0, done = 0;
    // Takes the next unclaimed index, and the finished handler calls it again, so each ended GET
    // is replaced by one new one. With 10 slots the first calls take indexes 0 to 9, and whichever
    // ends first starts 10. It is a std::function because the lambda has to refer to itself.
    std::function<void()> startOne = [&] {
      if (next >= files.size()) return;
      const int index = next++;
      ++running;
      QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(files[index].fileUrlQiNiu)));
      // The reply and index are copied, since the locals of startOne are gone when the signal
      // fires. The counters and the folder are references, valid while the wait below keeps the
      // iteration open.
      QObject::connect(reply, &QNetworkReply::finished, [&, reply, index] {
        QFile out(work.filePath(files[index].webName));
        if (reply->error() != QNetworkReply::NoError || !out.open(QIODevice::WriteOnly) ||
            out.write(reply->readAll()) < 0)
          ++failed;
        // The reply is still emitting its signal here, so its deletion is left to the event loop.
        reply->deleteLater();
        --running;
        // Failed downloads count as done too, otherwise one error would hold the wait until its
        // timeout.
        ++done;
        startOne();
      });
    };
    for (int i = 0; i < DownloadThread::kMaxParallel; ++i) startOne();
    QTest::qWaitFor([&] { return done == files.size(); }, 600000);
  }
  state.counters["failed"] = failed;
  state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_BareDownload)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// 100 files of 64 KiB, each stored and recorded; a 10 ms timer on the GUI
// thread measures its worst lateness meanwhile.
void BM_SyncUpload(benchmark::State& state) {
  QTemporaryDir store, work;
  CaseServerProcess server;
  if (!WriteSyncStore(store.path(), {"U1"}) || !server.StartStore(store.path())) {
    state.SkipWithError("no store");
    return;
  }
  server.PointSettingsAtServer();
  LoginToSyncStore();
  IniSetting::SetWorkDir(work.path());
  const QString folder = work.filePath("U1/UserDataInfo/Treatment");
  QDir().mkpath(folder);
  const QByteArray body(64 * 1024, 'g');
  QStringList paths;
  for (int i = 0; i < 100; ++i) {
    paths << folder + QString("/Upper_gum_%1.ctm").arg(i, 3, 10, QChar('0'));
    QFile file(paths.last());
    file.open(QIODevice::WriteOnly);
    file.write(body);
  }
  DataSync sync;
  int ended = 0;
  QObject::connect(&sync, &DataSync::finishDataSync, [&](DataSyncResult&, const int&, const int&) { ++ended; });
  qint64 worstLateMs = 0;
  int round = 0;
  for (auto _ : state) {
    // Newer than the records of the last round.
    ++round;
    for (const QString& path : paths) {
      QFile file(path);
      // ReadWrite keeps the content, where WriteOnly alone would truncate the file. Round 1 stamps
      // the files one hour ahead of now, round 2 two hours, so every round is newer than the one
      // before.
      file.open(QIODevice::ReadWrite);
      file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600 * round), QFileDevice::FileModificationTime);
    }
    QElapsedTimer clock;
    QTimer tick;
    tick.setInterval(10);
    // The timer can fire only when the event loop runs, so a blocked thread shows up in the next
    // tick. A tick 45 ms after the previous one records 35 ms, and the maximum is kept over all
    // rounds.
    QObject::connect(&tick, &QTimer::timeout, [&] { worstLateMs = std::max(worstLateMs, clock.restart() - 10); });
    clock.start();
    tick.start();
    // The sync object and its counter live through all rounds, so the wait looks for a finish
    // beyond those already counted.
    const int before = ended;
    sync.SetSyncType(1);
    sync.SetSyncFileType(2);
    if (!sync.StartDataSync("U1", {})) state.SkipWithError("the sync did not start");
    QTest::qWaitFor([&] { return ended > before; }, 600000);
    tick.stop();
  }
  state.SetItemsProcessed(state.iterations() * paths.size());
  state.counters["worst_gui_lateness_ms"] = static_cast<double>(worstLateMs);
}
BENCHMARK(BM_SyncUpload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Two records with the same i differ only in their update time, so a local and a remote one
// describe the same file.
FileStat Record(int i, int minute) {
  FileStat file;
  file.fileName = QString("Upper_gum_%1.ctm").arg(i);
  file.webName = file.fileName;
  file.fileType = 19;
  file.updateTime = QDateTime(QDate(2026, 7, 1), QTime(12, minute), Qt::UTC);
  file.filePath = "/w/7/" + file.fileName;
  file.fileUrl = "/7/" + file.fileName + "-19-3fa2b6c1-0d4e-4f5a-9b8c-7d6e5f4a3b2c";
  return file;
}

void BM_MakeCompare(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int direction = static_cast<int>(state.range(1));
  QList<FileStat> local, remote;
  for (int i = 0; i < count; ++i) {
    // Even files are 12:10 locally against 12:20 remotely, odd ones 12:30, so each side is newer
    // for half of them. The remote list runs backwards: with 2000 files, number 3 is at position 3
    // locally and 1996 remotely.
    local << Record(i, i % 2 ? 30 : 10);
    remote << Record(count - 1 - i, 20);
  }
  FileCompare compare;
  for (auto _ : state) {
    // Each iteration gets its own lists, so nothing done to them carries over. QList shares its
    // data until written, which keeps the copies cheap.
    QList<FileStat> l = local, r = remote;
    benchmark::DoNotOptimize(compare.MakeCompare(direction, l, r, "7"));
  }
}
BENCHMARK(BM_MakeCompare)->Args({2000, 1})->Args({2000, 2})->Unit(benchmark::kMillisecond);

void BM_LocalScan(benchmark::State& state) {
  QTemporaryDir work;
  const QString folder = work.filePath("S1");
  for (int d = 0; d < 50; ++d) QDir().mkpath(folder + QString("/d%1").arg(d));
  for (int i = 0; i < 5000; ++i) {
    // Spreads the files evenly, 100 to a folder: file 123 goes to d23.
    QFile file(folder + QString("/d%1/Upper_gum_%2.ctm").arg(i % 50).arg(i));
    file.open(QIODevice::WriteOnly);
    file.write("gum");
  }
  DataSync sync;
  sync.SetSyncFileType(2);
  const QStringList filters = {"*.stl", "*.rtd", "*.srtd", "*.dat", "*.rttsd", "*.ctm"};
  for (auto _ : state) {
    const QList<FileStat> files = sync.GetLocalFileList("S1", folder, 1, filters);
    if (files.size() != 5000) state.SkipWithError("scan missed files");
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_LocalScan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunQtBenchmarks<QCoreApplication>(argc, argv, MOLVRA_CASESERVER_PROGRAM);
  // Destroys the store after the last benchmark, and with it the temporary folder of about 1 GB.
  delete g_downloadStore;
  return result;
}
