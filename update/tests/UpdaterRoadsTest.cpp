// The updater's roads end to end, in process, against the local case server.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QProgressBar>

#include <atomic>
#include <mutex>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

#include "update/DownloadThread.h"
#include "update/GenerateJson.h"
#include "update/NetworkRequestFrame.h"
#include "update/UpdatePaths.h"
#include "update/LocalStorage.h"
#include "update/UpdateFramelessWidget.h"
#include "update/UpdateService.h"
#include "update/FilePlacement.h"
#include "update/NetworkBase.h"
#include "update/UpdaterStartup.h"
#include "widgets/MessageBoxFramelessWidget.h"
#include "UpdaterTestUtil.h"
#include "net/tests/CaseServerFixture.h"

namespace update {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// The files of a snapshot: a download may have made a target's folder.
QMap<QString, QByteArray> FilesOnly(QMap<QString, QByteArray> files) {
  // keys() returns a separate list, so removing entries from the map does not disturb the loop.
  // Folder names are the ones that end in a slash.
  for (const QString& name : files.keys()) {
    if (name.endsWith('/')) files.remove(name);
  }
  return files;
}

// Whole seconds in UTC, so the time can be compared exactly after it has passed through the server
// and the file system.
const QDateTime kStoreTime(QDate(2024, 3, 1), QTime(8, 30, 15), Qt::UTC);

// A store offering version 2.0.0: three changed files (one in "bin/", one
// replacing an installed file, one new) and an installer.
class UpdaterRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seams go in first, so that whatever a test runs afterwards works on the temporary
    // installation and not on the test program's own folder.
    m_seams = std::make_unique<test::SeamScope>(m_install.path());
    ASSERT_TRUE(WriteBytes(m_install.path() + "/readme.txt", "installed readme"));
    ASSERT_TRUE(WriteBytes(m_install.path() + "/Molvra AI", "stub program"));
    WriteServerJson(QJsonObject());
    AddUpdate("bin/a.dll", "new library bytes");
    AddUpdate("readme.txt", "new readme");
    AddUpdate("new.dat", QByteArray(100000, 'n'));
    ASSERT_TRUE(WriteBytes(m_store.path() + "/installer/setup.bin", QByteArray(300000, 's')));
    ASSERT_TRUE(WriteBytes(m_store.path() + "/users.json", "[]"));
    ASSERT_TRUE(WriteBytes(m_store.path() + "/cases.json", "[]"));
  }
  // The time-out is shared static state; without this reset a test that shortened it would pass
  // its 300 ms on to the next one.
  void TearDown() override { NetworkBase::SetTimeoutForTesting(0); }

  // The file is written whole each time, so digests given in an earlier call vanish unless they
  // are passed again. A running server may not notice the change; Start brings up a fresh one.
  void WriteServerJson(QJsonObject extra) {
    extra["softVersion"] = "2.0.0";
    ASSERT_TRUE(WriteBytes(m_store.path() + "/server.json", QJsonDocument(extra).toJson()));
  }
  void AddUpdate(const QString& relative, const QByteArray& bytes) {
    const QString path = m_store.path() + "/updates/2.0.0/" + relative;
    ASSERT_TRUE(WriteBytes(path, bytes));
    QFile file(path);
    // The time is set after the bytes, because writing would change it again. ReadWrite opens the
    // file without truncating it, which WriteOnly alone would do.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(kStoreTime, QFileDevice::FileModificationTime));
  }
  // A fresh server each time, so that a changed store is read anew.
  void Start(const QByteArray& script = QByteArray()) {
    // A new server may listen on another port, so the settings are written again below. That also
    // puts the installed version back to 1.0.0, so a test wanting another version must call
    // PointAt after Start.
    m_serverProcess = std::make_unique<CaseServerProcess>();
    ASSERT_TRUE(Server().StartStore(m_store.path(), script)) << Server().LastError().toStdString();
    PointAt(Server().Port(), "1.0.0");
  }
  static void PointAt(int port, const QString& version) {
    test::WriteSettings(
        {{"Setting/serverAddr", "127.0.0.1"}, {"Setting/port", port}, {"Setting/currentVersion", version}});
  }
  int Run(bool confirm, const QStringList& arguments = {"MolvraUpdate"}, const QString& screenshot = QString()) {
    // The answerer has to exist before RunUpdater, which blocks in the box or the event loop until
    // something answers. Its texts and picture are copied out before it goes out of scope.
    test::BoxAnswerer answerer(confirm, screenshot);
    const int status = RunUpdater(arguments);
    m_boxes = answerer.texts;
    m_shot = answerer.shot;
    return status;
  }
  int CountRequests(const QString& pathPart) const {
    int count = 0;
    // Each comparison adds 0 or 1, so the sum is the number of logged requests whose path contains
    // the text.
    for (const QJsonObject& entry : Server().RequestLog()) count += entry["path"].toString().contains(pathPart);
    return count;
  }
  CaseServerProcess& Server() const { return *m_serverProcess; }
  QString Install(const QString& relative) const { return m_install.path() + "/" + relative; }
  QString Downloads() const { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

  // Members are destroyed in reverse order, so the seams and the server go before the two
  // temporary folders they refer to.
  QTemporaryDir m_install;
  QTemporaryDir m_store;
  // Starts out non-null because some tests call Server().Stop() before their first Start().
  std::unique_ptr<CaseServerProcess> m_serverProcess = std::make_unique<CaseServerProcess>();
  std::unique_ptr<test::SeamScope> m_seams;
  QStringList m_boxes;
  QImage m_shot;
};

// Pixels of `image` that are not its corner's colour: text or an icon drawn there.
int InkPixels(const QImage& image, const QRect& area) {
  // The reference colour is the pixel in the middle of the area's bottom row, so each area passed
  // in needs plain background there. For QRect(0, 0, 450, 48) that is the pixel (224, 47).
  const QRgb background = image.pixel(area.center().x(), area.bottom());
  int ink = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ink += image.pixel(x, y) != background;
  }
  return ink;
}

// The strip at 40 % and both boxes, each in both languages at once.
TEST_F(UpdaterRoads, ScreenshotsOfTheStripAndTheBoxes) {
  const QString out = QString(MOLVRA_TEST_OUTPUT_DIR);
  QDir().mkpath(out);
  // Flag 0 selects neither the incremental road (1) nor the installer road (2), so the window can
  // be shown without starting a download.
  LocalStorage::GetInstance().SetUpdateFlag(0);
  {
    UpdateFramelessWidget window;
    // A count of 100 makes each step one percent, so the value 40 reads "40%" below.
    window.Service()->InitProgress(100);
    window.Service()->ProgressBar()->setValue(40);
    window.show();
    // Lets the pending show and layout events run before the window is grabbed.
    QCoreApplication::processEvents();
    const QImage strip = window.grab().toImage();
    strip.save(out + "/updater_strip_40.png");
    EXPECT_EQ(strip.size(), QSize(900, 100));
    EXPECT_GT(InkPixels(strip, QRect(0, 0, 450, 48)), 50) << "the title is drawn at the top";
    EXPECT_GT(InkPixels(strip, QRect(16, 52, 340, 44)), 2000) << "the bar is drawn under the title, 40 % filled";
    EXPECT_TRUE(window.Service()->isVisible()) << "the service is inside the window";
    EXPECT_EQ(window.Service()->ProgressBar()->text(), "40%");
  }
  Start();
  // The success box only appears at the end of a real update, so the whole incremental road runs
  // here against the temporary installation.
  EXPECT_EQ(Run(false, {"MolvraUpdate"}, out + "/updater_success_box.png"), kExitUpdated);
  ASSERT_FALSE(m_shot.isNull());
  EXPECT_EQ(m_shot.size(), QSize(480, 240));
  EXPECT_GT(InkPixels(m_shot, QRect(20, 60, 440, 100)), 200) << "the message is drawn";

  // The digest has the 64 digits of a SHA-256 but does not fit the file's bytes, so new.dat fails
  // its check and the run ends in the failure box.
  WriteServerJson(QJsonObject{{"updateDigests", QJsonObject{{"new.dat", QString(64, 'a')}}}});
  Start();
  EXPECT_EQ(Run(false, {"MolvraUpdate"}, out + "/updater_failure_box.png"), kExitFailed);
  ASSERT_FALSE(m_shot.isNull());
  EXPECT_GT(InkPixels(m_shot, QRect(20, 60, 440, 100)), 200) << "the message is drawn";
}

TEST_F(UpdaterRoads, IncrementalUpdateReplacesCheckedFilesAndRestarts) {
  Start();
  // One server serves both passes. The first pass changes the files and the stored version, so
  // each pass puts back the old readme, removes new.dat and resets the version. bin/a.dll stays,
  // so the second pass replaces an existing copy.
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "close");
    ASSERT_TRUE(WriteBytes(Install("readme.txt"), "installed readme"));
    QFile::remove(Install("new.dat"));
    PointAt(Server().Port(), "1.0.0");
    m_seams->launcher.started.clear();
    EXPECT_EQ(Run(open), kExitUpdated);
    EXPECT_EQ(ReadBytes(Install("bin/a.dll")), "new library bytes");
    EXPECT_EQ(ReadBytes(Install("readme.txt")), "new readme");
    EXPECT_EQ(ReadBytes(Install("new.dat")), QByteArray(100000, 'n'));
    // The placed file carries the store's modification time, not the time of the download.
    EXPECT_EQ(QFileInfo(Install("new.dat")).lastModified().toUTC(), kStoreTime);
    EXPECT_EQ(IniSetting::GetCurrentVersion(), "2.0.0");
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].contains("software updated successfully")) << m_boxes[0].toStdString();
    // The box's answer decides only whether the main program starts; the exit status is
    // kExitUpdated either way.
    EXPECT_EQ(m_seams->launcher.started, open ? QStringList{MainProgramPath()} : QStringList());
    EXPECT_TRUE(m_seams->launcher.lastArguments.isEmpty());
    // A name ending in "Temp" or "Old" would be a working file left behind beside its target.
    for (const QString& name : test::Snapshot(m_install.path()).keys()) {
      EXPECT_FALSE(name.endsWith("Temp") || name.endsWith("Old")) << name.toStdString();
    }
  }
}

// A file whose bytes do not match its digest, or a target no rename can
// replace: the installation stays exactly as it was.
TEST_F(UpdaterRoads, FailedFileKeepsTheInstallationAsItWas) {
  struct Row {
    const char* what;
    bool wrongDigest;
  };
  for (const Row row : {Row{"wrong digest", true}, Row{"target is a non-empty folder", false}}) {
    SCOPED_TRACE(row.what);
    // The server is stopped before its store changes. On the first pass it has not been started
    // yet.
    Server().Stop();
    QJsonObject extra;
    if (row.wrongDigest) extra["updateDigests"] = QJsonObject{{"new.dat", QString(64, 'a')}};
    WriteServerJson(extra);
    // The download itself succeeds in this row; the failure comes when new.dat is put in place,
    // since a file cannot be renamed over a folder that has something in it. This exercises the
    // undoing of files already placed.
    if (!row.wrongDigest) ASSERT_TRUE(WriteBytes(Install("new.dat/inside.txt"), "a folder"));
    Start();
    // Folders are left out of the comparison because fetching bin/a.dll may create "bin/" even
    // when the run fails later.
    const auto before = FilesOnly(test::Snapshot(m_install.path()));
    EXPECT_EQ(Run(true), kExitFailed);
    EXPECT_EQ(FilesOnly(test::Snapshot(m_install.path())), before);
    EXPECT_EQ(IniSetting::GetCurrentVersion(), "1.0.0");
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].contains("update failed, the current version was kept")) << m_boxes[0].toStdString();
    // value(0) gives an empty string when nothing was started, so the check fails cleanly instead
    // of reading past the end of the list.
    EXPECT_EQ(m_seams->launcher.started.value(0), MainProgramPath()) << "the installed program still opens";
    m_seams->launcher.started.clear();
    QDir(Install("new.dat")).removeRecursively();
  }
}

TEST_F(UpdaterRoads, RefusedNamesFailBeforeAnyDownload) {
  // The first climbs out at once, the second goes into "a" and then up two levels, and the third
  // names a drive instead of a relative folder.
  for (const char* folder : {"../", "a/../../b", "C:"}) {
    SCOPED_TRACE(folder);
    Server().Stop();
    // Apart from filePath the record is well formed: a plain file name, a 64-digit digest, a size
    // and an address. The folder is therefore what gets it refused.
    const QByteArray list =
        QJsonDocument(QJsonObject{{"code", 0},
                                  {"data", QJsonArray{QJsonObject{{"fileName", "x.dll"},
                                                                  {"filePath", folder},
                                                                  {"sha256", QString(64, 'a')},
                                                                  {"fileSize", 3},
                                                                  {"fileUrlQiNiu", "http://127.0.0.1:9/objects/x"}}}}})
            .toJson(QJsonDocument::Compact);
    // The list is spliced in as the rule's body; the closing text ends the rule, the rules array
    // and the script object.
    Start(R"({"rules":[{"method":"GET","path":"/resource/softInfo/getUpdateFiles/*","body":)" + list + "}]}");
    // Folders count in this comparison, so even an empty folder made for a refused record would
    // fail the test.
    const auto before = test::Snapshot(m_install.path());
    EXPECT_EQ(Run(false), kExitFailed);
    EXPECT_EQ(test::Snapshot(m_install.path()), before);
    EXPECT_EQ(CountRequests("/objects/"), 0);
  }
}

TEST_F(UpdaterRoads, NoUpdateAndFailedCheckBoxes) {
  Start();
  struct Row {
    const char* what;
    QString version;
    bool serverUp;
    bool confirm;
    int status;
    const char* text;
  };
  // Five arguments are not the three that carry a version and flag, so RunUpdater asks the server.
  // The same count comes back as the exit status when the box is confirmed, hence 5 in the rows,
  // and 0 when it is cancelled.
  const QStringList mainArguments = {"MolvraUpdate", "--install-dir", m_install.path(), "--main-app", "x"};
  // The order matters: the third row stops the server and nothing starts it again. The last row
  // can still follow, because its version text is refused before a request is made. In the first
  // two rows the installed version equals the offered 2.0.0, so there is no update.
  const Row rows[] = {
      {"no update, confirmed", "2.0.0", true, true, 5, "软件没有可用的更新"},
      {"no update, cancelled", "2.0.0", true, false, 0, "软件没有可用的更新"},
      {"server stopped", "1.0.0", false, true, 5, "could not check for updates"},
      {"version text refused", "1.0/../x", true, false, 0, "could not check for updates"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.serverUp) Server().Stop();
    PointAt(row.serverUp ? Server().Port() : 1, row.version);
    m_seams->launcher.started.clear();
    EXPECT_EQ(Run(row.confirm, mainArguments), row.status);
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].contains(QString::fromUtf8(row.text))) << m_boxes[0].toStdString();
    EXPECT_EQ(m_seams->launcher.started, row.confirm ? QStringList{MainProgramPath()} : QStringList());
  }
}

// A version given on the command line is checked as the installed one is:
// one that may not go into a request is known before any window or request.
TEST_F(UpdaterRoads, ACommandLineVersionThatIsNoVersionCannotBeChecked) {
  Start();
  for (const char* flag : {"1", "2"}) {
    for (bool confirm : {true, false}) {
      SCOPED_TRACE(std::string(flag) + (confirm ? " confirmed" : " cancelled"));
      m_seams->launcher.started.clear();
      // Program name, version and flag make three arguments, so a confirmed box returns 3. The
      // flag has no influence, because the version is checked before the flag is used.
      EXPECT_EQ(Run(confirm, {"MolvraUpdate", "1.0/../x", flag}), confirm ? 3 : 0);
      ASSERT_EQ(m_boxes.size(), 1);
      EXPECT_TRUE(m_boxes[0].contains("could not check for updates")) << m_boxes[0].toStdString();
      EXPECT_EQ(m_seams->launcher.started, confirm ? QStringList{MainProgramPath()} : QStringList());
    }
  }
  // The log covers all four runs, so a request from any one of them would show here.
  EXPECT_TRUE(Server().RequestLog().isEmpty());
}

// The installer's percent is emitted on the worker thread that runs its one
// task, while the task lives: no other thread touches the task.
TEST_F(UpdaterRoads, TheInstallersPercentComesFromTheThreadThatRunsItsTask) {
  // The body trickles out in pieces, so one small file yields several percent signals.
  const QByteArray bytes(600, 'i');
  Start(QString(R"({"rules":[{"method":"GET","path":"/objects/setup.bin","bodyText":"%1","trickleMs":1}]})")
            .arg(QString(bytes))
            .toUtf8());
  // The record is filled by hand as the service would hand it over: an absolute target, the size,
  // and the digest of exactly the bytes served.
  FileStat record;
  record.fileName = record.webName = "setup.bin";
  record.filePath = m_install.path() + "/setup.bin";
  record.fileUrlQiNiu = QString("http://127.0.0.1:%1/objects/setup.bin").arg(Server().Port());
  record.fileSize = bytes.size();
  record.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
  // The request front belongs to the GUI thread, as the service's own
  // request there makes it.
  ASSERT_EQ(NetworkRequestFrame::GetInstance().thread(), QThread::currentThread());
  QThread thread;
  DownloadThread worker;
  worker.moveToThread(&thread);
  thread.start();
  // Guards the set and the counter, which the worker's thread fills and the test's thread reads.
  std::mutex mutex;
  QSet<QThread*> percentThreads;
  int percents = 0;
  std::atomic<bool> finished{false};
  // A direct connection runs the lambda on whichever thread emits, so currentThread() names the
  // emitter. A queued one would run it on the worker's own thread and hide an emission from
  // elsewhere.
  QObject::connect(
      &worker, &DownloadThread::triggerOnDownloadProgress, &worker,
      [&](qint64) {
        std::lock_guard<std::mutex> lock(mutex);
        percentThreads.insert(QThread::currentThread());
        ++percents;
      },
      Qt::DirectConnection);
  // The flag is set only by a successful end; a failed download leaves it false and the wait below
  // runs out after 30 seconds.
  QObject::connect(
      &worker, &DownloadThread::triggerOnDownloadFinished, &worker, [&](bool ok, FileStat) { finished = ok; },
      Qt::DirectConnection);
  // The queued call runs on the worker's thread. Calling the slot directly would run the download
  // on the test's thread and defeat the check.
  QMetaObject::invokeMethod(
      &worker, [&] { worker.onDownloadStartFile(record); }, Qt::QueuedConnection);
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 30000));
  QTest::qWait(100);  // percents still queued somewhere would arrive now
  // An object can only be moved away by the thread it lives on, so the worker moves itself back.
  // The call blocks until that is done, because the thread's event loop is stopped next and the
  // worker is then destroyed on the test's thread.
  QMetaObject::invokeMethod(
      &worker, [&] { worker.moveToThread(QCoreApplication::instance()->thread()); }, Qt::BlockingQueuedConnection);
  thread.quit();
  thread.wait();
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_GT(percents, 1);
  EXPECT_EQ(percentThreads, QSet<QThread*>{&thread});
  // The worker leaves the checked bytes in the temporary file; moving them to the target is a
  // separate step that this test does not run.
  EXPECT_EQ(ReadBytes(FilePlacement::TempPath(record.filePath)), bytes);
}

TEST_F(UpdaterRoads, EmptyFileListIsNoUpdate) {
  // Only the file list is scripted. The version check still gets the store's answer, which offers
  // 2.0.0, so the run gets as far as asking for the list and finds it empty.
  Start(R"({"rules":[{"method":"GET","path":"/resource/softInfo/getUpdateFiles/*","body":{"code":0,"data":[]}}]})");
  EXPECT_EQ(Run(false), 0);
  ASSERT_EQ(m_boxes.size(), 1);
  EXPECT_TRUE(m_boxes[0].contains(QString::fromUtf8("软件没有可用的更新")));
}

TEST_F(UpdaterRoads, InstallerIsDownloadedCheckedAndShown) {
  Start();
  // With the program name these are three arguments, so version and flag come from the command
  // line; flag 2 takes the installer road.
  EXPECT_EQ(Run(true, {"MolvraUpdate", "1.0.0", "2"}), kExitUpdated);
  EXPECT_EQ(CountRequests("getSoftVersion"), 0) << "two arguments ask no version";
  EXPECT_EQ(ReadBytes(Downloads() + "/setup.bin"), QByteArray(300000, 's'));
  ASSERT_EQ(m_seams->openedFolders.size(), 1);
  EXPECT_EQ(m_seams->openedFolders[0], QUrl::fromLocalFile(Downloads()));

  // The good installer is removed first; otherwise the checks at the end would find this file and
  // not one left by the failed run.
  QFile::remove(Downloads() + "/setup.bin");
  Server().Stop();
  WriteServerJson(QJsonObject{{"updateDigests", QJsonObject{{"setup.bin", QString(64, 'b')}}}});
  Start();
  EXPECT_EQ(Run(false, {"MolvraUpdate", "1.0.0", "2"}), kExitFailed);
  EXPECT_TRUE(m_boxes.value(0).contains("installer download failed"));
  EXPECT_FALSE(QFileInfo::exists(Downloads() + "/setup.bin"));
  // A failed check must leave neither the installer nor its temporary file in the download folder.
  EXPECT_FALSE(QFileInfo::exists(Downloads() + "/setup.binTemp"));
}

TEST_F(UpdaterRoads, PoolKeepsAtMostTenDownloadsInFlight) {
  // Each file has its own length (1000 to 1024) and letter ('a' to 'y'), so no two share their
  // bytes or digest.
  for (int i = 0; i < 25; ++i) AddUpdate(QString("many/f%1.bin").arg(i), QByteArray(1000 + i, char('a' + i)));
  // The delay keeps replies open long enough to overlap; without it the downloads could finish one
  // by one and the peak would say nothing.
  Start(R"({"rules":[{"method":"GET","path":"/objects/*","delayMs":150,"passThrough":true}]})");
  EXPECT_EQ(Run(false), kExitUpdated);
  int peak = 0;
  int downloads = 0;
  for (const QJsonObject& entry : Server().RequestLog()) {
    if (!entry["path"].toString().startsWith("/objects/")) continue;
    ++downloads;
    peak = std::max(peak, entry["inFlight"].toInt());
  }
  // The 25 files added here plus the three from SetUp.
  EXPECT_EQ(downloads, 28);
  EXPECT_LE(peak, DownloadThread::kMaxParallel);
  // Shows that downloads do run in parallel, since a strictly serial worker would also stay within
  // the limit.
  EXPECT_GT(peak, 1);
}

// Every file reports its end once and the run reports once, whatever the order.
TEST_F(UpdaterRoads, WorkersReportEveryFileAndFinishOnce) {
  for (int i = 0; i < 25; ++i) AddUpdate(QString("many/f%1.bin").arg(i), QByteArray(500 + i, char('a' + i)));
  // One of the 28 files answers 404, so the run has exactly one failure to report among 27
  // successes.
  Start(R"({"rules":[{"method":"GET","path":"/objects/updates/2.0.0/many/f3.bin","status":404,"bodyText":"gone"}]})");
  NetworkRequestFrame& frame = NetworkRequestFrame::GetInstance();
  ASSERT_TRUE(frame.Request("resource/softInfo/getUpdateFiles/2.0.0", 0, QByteArray(), false));
  QList<FileStat> records = GenerateJson::ParseUpdateFileList(frame.GetReplyData());
  // Turns the server's relative names into absolute targets in the installation, which the worker
  // needs before it can write its temporary files.
  ASSERT_TRUE(BuildTargets(records, m_install.path(), nullptr));
  ASSERT_EQ(records.size(), 28);
  DownloadThread worker;
  // These lambdas have no receiver object, so they run on whichever thread emits; the counters are
  // atomic for that reason.
  std::atomic<int> steps{0};
  std::atomic<int> finals{0};
  QList<FileStat> failed;
  QObject::connect(&worker, &DownloadThread::triggerOnRefreshProgressBar, [&] { ++steps; });
  QObject::connect(&worker, &DownloadThread::tirggerOnFinishDownload, [&](const QList<FileStat>& list) {
    ++finals;
    failed = list;
  });
  // Called directly and checked straight afterwards, so the call must not return before the last
  // file has ended and the final signal is out.
  worker.onDownloadStart(records);
  EXPECT_EQ(steps, 28);
  EXPECT_EQ(finals, 1);
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed[0].fileName, "f3.bin");
  // Nothing here puts the fetched files in place, so their temporaries are removed by hand.
  FilePlacement::DiscardTemporaries(records);
}

TEST_F(UpdaterRoads, SlowReplyTimesOut) {
  // The reply is held back for 1500 ms, five times this limit, so the request ends by time-out
  // well before the answer comes.
  NetworkBase::SetTimeoutForTesting(300);
  Start(R"({"rules":[{"method":"GET","path":"/resource/softInfo/getSoftVersion/1.0.0","delayMs":1500,
                      "body":{"code":0,"data":{"softVersion":"2.0.0","updateFlag":1}}}]})");
  NetworkRequestFrame& frame = NetworkRequestFrame::GetInstance();
  EXPECT_FALSE(frame.Request("resource/softInfo/getSoftVersion/1.0.0", 0, QByteArray(), false));
  EXPECT_EQ(frame.GetResultFlag(), NetworkRequestFrame::kEmptyReply);
  // The message must name the time-out once, not once for each place that notices it.
  EXPECT_EQ(frame.GetErrorMessage().count("Time out"), 1);
}

// The download limit counts inactivity: a body that stalls or drops fails
// whole, one that trickles on past three limits completes, and a body without
// a length arrives whole without any percent.
TEST_F(UpdaterRoads, DownloadLimitCountsInactivity) {
  NetworkBase::SetTimeoutForTesting(300);
  Start(R"({"rules":[
      {"method":"GET","path":"/objects/stall","bodyText":"0123456789","stallAfterBytes":4,"stallMs":1500},
      {"method":"GET","path":"/objects/dropped","drop":true},
      {"method":"GET","path":"/objects/trickle","bodyText":"0123456789","trickleMs":110},
      {"method":"GET","path":"/objects/chunked","bodyText":"0123456789","chunked":true}]})");
  struct Row {
    const char* path;
    const char* body;
    // False demands that no percent is signalled; true makes no demand, it only allows them.
    bool percents;
    const char* logged;
  };
  // With the 300 ms limit, "stall" sends 4 bytes and then pauses 1500 ms, so it is cut off and its
  // 4 bytes are not handed out. "trickle" needs about 10 x 110 = 1100 ms, more than three limits,
  // but no single gap reaches 300 ms, so it completes.
  const Row rows[] = {
      {"stall", "", true, "timeout"},
      {"dropped", "", false, nullptr},
      {"trickle", "0123456789", true, nullptr},
      {"chunked", "0123456789", false, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    LogCapture log;
    // A new object for each row, so no data or percent connection carries over from the row
    // before.
    NetworkBase base;
    int percents = 0;
    QObject::connect(&base, &NetworkBase::triggerOnDownloadProgress, [&](qint64) { ++percents; });
    base.SetRequestUrl(QString("http://127.0.0.1:%1/objects/%2").arg(Server().Port()).arg(row.path), false, false);
    base.Download(100);
    EXPECT_EQ(base.GetReplyData(), QByteArray(row.body));
    if (!row.percents) EXPECT_EQ(percents, 0);
    if (row.logged) EXPECT_TRUE(log.Contains(row.logged)) << log.Text().toStdString();
  }
}

// The built updater carries, in its own resource tree, every image its
// windows' styles name and the message box's icon: it links no resources of
// the main program.
TEST(UpdaterProgram, CarriesTheImagesItsWindowsName) {
  LocalStorage::GetInstance().SetUpdateFlag(0);
  UpdateFramelessWidget window;
  MessageBoxFramelessWidget box;
  QSet<QString> images;
  // Matches both url(:/images/x.svg) and url(qrc:/images/x.svg) and captures "images/x.svg",
  // without the leading slash.
  static const QRegularExpression url("url\\((?::|qrc:)/+([^)]+)\\)");
  for (QWidget* root : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&box)}) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on, so the root's own style sheet is added
    // here.
    widgets.prepend(root);
    for (const QWidget* widget : widgets) {
      QRegularExpressionMatchIterator found = url.globalMatch(widget->styleSheet());
      while (found.hasNext()) images.insert(found.next().captured(1));
    }
  }
  // Shown as a pixmap, not through a style.
  images.insert("images/ico_warning_tab_bg.svg");
  // Guards against an empty search: one name was added by hand, so at least three must have come
  // from the style sheets.
  ASSERT_GT(images.size(), 3) << "the styles name images";

  QFile program(MOLVRA_UPDATER_BINARY);
  ASSERT_TRUE(program.open(QIODevice::ReadOnly));
  const QByteArray binary = program.readAll();
  // A resource tree keeps each name as its length (16 bits, big-endian), a
  // hash (32 bits) and the name in UTF-16, big-endian.
  const auto inTree = [&](const QString& name) {
    QByteArray encoded;
    for (const QChar c : name) encoded.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    // The name must have at least six bytes before it: two for the length, four for the hash.
    // Comparing the length rejects a match inside a longer name, such as "ico" at the start of
    // "ico_mini", whose stored length is 8 and not 3.
    for (int at = binary.indexOf(encoded); at >= 6; at = binary.indexOf(encoded, at + 1)) {
      const int length = (uchar(binary[at - 6]) << 8) | uchar(binary[at - 5]);
      if (length == name.size()) return true;
    }
    return false;
  };
  for (const QString& image : images) {
    // The tree stores each part of a path as its own entry, so "images/x.svg" is looked up as
    // "images" and as "x.svg".
    const QStringList parts = image.split('/');
    for (const QString& part : parts) EXPECT_TRUE(inTree(part)) << image.toStdString() << ": " << part.toStdString();
  }
}

TEST(UpdaterProgram, StartsIdleWithAnUnknownFlagAndLinksNoLibraryOfTheProgram) {
  QProcess updater;
  // Qt's debug output normally goes to the error channel; merging the channels lets readAll() see
  // the flag line.
  updater.setProcessChannelMode(QProcess::MergedChannels);
  updater.start(MOLVRA_UPDATER_BINARY, {"1.0.0", "3"});
  ASSERT_TRUE(updater.waitForStarted());
  QByteArray output;
  // Waits up to 100 times 100 ms, about ten seconds, and stops as soon as the line has arrived,
  // even if it comes in pieces.
  for (int i = 0; i < 100 && !output.contains("update flag:3"); ++i) {
    updater.waitForReadyRead(100);
    output += updater.readAll();
  }
  EXPECT_TRUE(output.contains("update flag:3")) << output.toStdString();
  EXPECT_EQ(updater.state(), QProcess::Running) << "an unknown flag leaves the window idle";
  // An idle window does not end by itself, so the process is killed and then waited for.
  updater.kill();
  updater.waitForFinished();

  QProcess readelf;
  // The dynamic section lists the shared libraries the program itself asks for, which is where a
  // link to the main program's libraries would show.
  readelf.start("readelf", {"-d", MOLVRA_UPDATER_BINARY});
  ASSERT_TRUE(readelf.waitForFinished());
  const QByteArray needed = readelf.readAllStandardOutput();
  // Finding a library that must be there proves the listing was really read; an empty output would
  // otherwise pass the two checks below.
  EXPECT_TRUE(needed.contains("libQt5Network")) << needed.toStdString();
  EXPECT_FALSE(needed.contains("vtk")) << needed.toStdString();
  EXPECT_FALSE(needed.contains("MolvraLib")) << needed.toStdString();
}

}  // namespace
}  // namespace update
