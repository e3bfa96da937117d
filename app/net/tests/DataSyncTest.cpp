// The data sync against the local case server: a case folder uploaded and
// downloaded again, the workers' bounds and counts, and the start rules.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <memory>

#include "CaseServerFixture.h"
#include "IniSetting.h"
#include "WorkbenchMessageBox.h"
#include "net/DataSync.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "net/UploadThread.h"

namespace {

// One end signal as it was received. The recorder fills it by position, so the order of the fields
// must match the order there; -1 is a value no count would have.
struct Finish {
  int total = -1, success = -1, fail = -1, syncType = -1, syncFileType = -1;
};

// One DataSync with its end signals recorded, a work folder and a store of
// its own, and a case server started per test.
class DataSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    // The work folder, the content timeout and the message runner are settings of the whole
    // process. TearDown puts other values back so that they do not reach the next test.
    IniSetting::SetWorkDir(work_.path());
    NetworkRequestFrame::SetContentTimeoutMs(5000);
    // Messages are collected here instead of being shown, so a test can compare them and does not
    // wait for someone to close a box.
    SetWorkbenchMessageRunner([this](const QString& title, const QString& content, bool) {
      boxes_ << title + ": " + content;
      return 1;
    });
    sync_ = std::make_unique<DataSync>();
    // The counts are copied while the result is at hand, since the signal passes it by reference.
    // These lambdas have no context object and run directly in the thread that emits; the lists
    // have no lock, so the signals must come from the test's thread.
    QObject::connect(
        sync_.get(), &DataSync::finishDataSync, [this](DataSyncResult& result, const int& type, const int& content) {
          finishes_.append({result.GetTotalCount(), result.GetSuccessCount(), result.GetFailCount(), type, content});
        });
    QObject::connect(sync_.get(), &DataSync::cancelDataSync, [this](QString text) { cancels_ << text; });
    QObject::connect(sync_.get(), &DataSync::refreshProgressBar, [this] { ++progress_; });
  }
  void TearDown() override {
    // The sync goes first: its destructor waits for a running batch, and the signals and messages
    // of that batch still need the recorders and the runner, which captures this fixture.
    sync_.reset();
    SetWorkbenchMessageRunner(nullptr);
    NetworkRequestFrame::SetContentTimeoutMs(60000);
    IniSetting::SetWorkDir("Default");
  }

  using StoredFiles = QList<std::tuple<QString, int, QString, QByteArray>>;

  // A store with the given cases, `files` (name, kind, storage key, bytes;
  // no object for empty bytes) in the first of them; `script` rules answer
  // first.
  void StartServer(const QStringList& cases, const QByteArray& script = QByteArray(),
                   const StoredFiles& files = StoredFiles()) {
    // The order matters: the store is written, then its files are added to `cases.json`, then the
    // server starts on it, and the login needs the settings to point there. A failed ASSERT in
    // this helper leaves the helper, not the test that called it.
    ASSERT_TRUE(WriteSyncStore(store_.path(), cases));
    StoreFiles(cases.value(0), files);
    ASSERT_TRUE(server_.StartStore(store_.path(), script)) << server_.LastError().toStdString();
    server_.PointSettingsAtServer();
    loginToken_ = LoginToSyncStore();
    ASSERT_FALSE(loginToken_.isEmpty());
  }
  void StoreFiles(const QString& caseId, const StoredFiles& files) {
    if (files.isEmpty()) return;
    QFile casesFile(store_.filePath("cases.json"));
    ASSERT_TRUE(casesFile.open(QIODevice::ReadWrite));
    QJsonArray cases = QJsonDocument::fromJson(casesFile.readAll()).array();
    for (int i = 0; i < cases.size(); ++i) {
      QJsonObject item = cases[i].toObject();
      // Other cases are left as they are. If no case has the id, the file is written back with the
      // same content and no object is stored.
      if (item.value("caseId") != caseId) continue;
      QJsonArray list = item.value("files").toArray();
      for (const auto& [name, kind, key, bytes] : files) {
        list.append(
            QJsonObject{{"fileName", name}, {"fileKeyId", kind}, {"key", key}, {"updateTime", "2026-07-15T10:00:00Z"}});
        if (bytes.isEmpty()) continue;
        // The key is used as a path as it stands, so the object of `K2/../evil_upper.rtp` lands
        // directly in `objects`, where a server following that key would find it.
        const QString path = store_.filePath("objects/" + key);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile object(path);
        ASSERT_TRUE(object.open(QIODevice::WriteOnly));
        object.write(bytes);
      }
      item["files"] = list;
      cases[i] = item;
    }
    // Cutting the file to nothing leaves no tail of a longer old text, and it moves the position,
    // which reading had left at the end, back to the start.
    casesFile.resize(0);
    casesFile.write(QJsonDocument(cases).toJson());
  }
  // Finishes and cancels are counted together from the start of the test, so a later wait must
  // pass the running total: after two cancels, the first finish is end 3. The wait runs the event
  // loop, which delivers queued signals.
  bool WaitForEnd(int count = 1, int ms = 30000) {
    return QTest::qWaitFor([&] { return finishes_.size() + cancels_.size() >= count; }, ms);
  }
  QString CaseFolder(const QString& caseId) const { return work_.path() + "/" + caseId; }
  QList<QJsonObject> Requests(const QString& path) const {
    QList<QJsonObject> found;
    for (const QJsonObject& entry : server_.RequestLog())
      if (entry.value("path").toString() == path) found << entry;
    return found;
  }
  // The time is set explicitly because the sync compares it with the server's record to tell what
  // is newer.
  static void Write(const QString& path, const QByteArray& bytes, const QDateTime& time) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    ASSERT_TRUE(file.flush());  // a write at close would move the time again
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
  }
  // In these tests type 1 uploads and type 2 downloads, while `content` picks the group of files.
  // Both are set before the start, and a running sync ignores a new type.
  bool Start(int type, int content, const QString& caseId, const QStringList& files = QStringList()) {
    sync_->SetSyncType(type);
    sync_->SetSyncFileType(content);
    return sync_->StartDataSync(caseId, files);
  }

  QTemporaryDir work_;
  QTemporaryDir store_;
  CaseServerProcess server_;
  QString loginToken_;
  // The recorders below are declared later and so would be destroyed before the sync; the reset in
  // TearDown is what keeps its last signals from reaching dead lists.
  std::unique_ptr<DataSync> sync_;
  QList<Finish> finishes_;
  QStringList cancels_;
  QStringList boxes_;
  int progress_ = 0;
};

// ------------------------------------------------------------- round trip

class TimeZone {
 public:
  // Sets the process's time zone for a scope. Whether TZ was set at all is kept beside its value,
  // because an empty TZ does not mean the same as an unset one. `tzset` makes the C library read
  // the variable again.
  explicit TimeZone(const QByteArray& zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZone() {
    if (m_had)
      qputenv("TZ", m_old);
    else
      qunsetenv("TZ");
    tzset();
  }

 private:
  QByteArray m_old;
  bool m_had;
};

class DataSyncRoundTrip : public DataSyncTest, public ::testing::WithParamInterface<const char*> {};

// A second gum file whose name goes on after `Upper_gum_01`. Both have to be sent by content 2 and
// come back as two separate files.
const char kGumCopy[] = "UserDataInfo/Treatment/Upper_gum_01_commit_20240301-3fa2b6c10d4e4f5a9b8c7d6e5f4a3b2c.ctm";

TEST_P(DataSyncRoundTrip, CaseFolderComesBackWithItsBytesPathsAndTimes) {
  // The zone is set before the first time is made or converted, and stays in force until the last
  // comparison in this test.
  TimeZone zone(GetParam());
  StartServer({"K1"});
  // Capturing starts after the login, so the token check at the end covers the log lines of the
  // syncs themselves.
  LogCapture log;
  // A summer instant: a broken-down local time without daylight saving
  // would be an hour off in Berlin.
  const QDateTime first(QDate(2026, 7, 15), QTime(10, 20, 30), Qt::UTC);
  // These 13 files are what content 2 sends. The 5 plan files below are in the folder too, but
  // have to wait for content 3.
  const QStringList uploaded2 = {"s0.stl",
                                 "x0.stl",
                                 "ss0.stl",
                                 "sx0.stl",
                                 "K1.rtd",
                                 "K1.srtd",
                                 "UserDataInfo/UpArch.rttsd",
                                 "UserDataInfo/DownArch.rttsd",
                                 "UserDataInfo/TeethTypeData.dat",
                                 "UserDataInfo/AngleCalBowData.dat",
                                 "UserDataInfo/SproutHat.dat",
                                 "UserDataInfo/Treatment/Upper_gum_01.ctm",
                                 kGumCopy};
  const QStringList plans = {"UserDataInfo/Treatment/treatmentplan1_upper.rtp",
                             "UserDataInfo/Treatment/treatmentplan1_lower.rtp", "UserDataInfo/Treatment/plan1_upper.ms",
                             "UserDataInfo/Treatment/plan1_lower.stp", "UserDataInfo/Treatment/fileList.json"};
  QMap<QString, QByteArray> bytes;
  QMap<QString, QDateTime> times;
  for (const QString& name : uploaded2 + plans + QStringList{"notes.dat"}) {
    // A zero byte and 0xff end each file, so a transfer that handled the content as text would
    // change it. The length is given because the zero would otherwise end the literal.
    bytes[name] = "bytes of " + name.toUtf8() + QByteArray("\x00\xff", 2);
    times[name] = first;
    Write(CaseFolder("K1") + "/" + name, bytes[name], first);
  }
  // This file is empty, and the check on the sent names expects it to be left out, as `notes.dat`
  // is.
  Write(CaseFolder("K1") + "/UserDataInfo/CmvCreateTeethBase.dat", QByteArray(), first);

  ASSERT_TRUE(Start(1, 2, "K1"));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finishes_[0].total, uploaded2.size());
  EXPECT_EQ(finishes_[0].success, uploaded2.size());
  EXPECT_EQ(finishes_[0].fail, 0);
  EXPECT_EQ(finishes_[0].syncType, 1);
  EXPECT_EQ(finishes_[0].syncFileType, 2);

  // Two files touched; content 3 sends them and the plan files, no meshes or seeds.
  const QDateTime later = first.addSecs(3600);
  // The maps change along with the files, so the comparison after the download expects the second
  // version of these two and the first version of the rest.
  for (const QString& name : {QString("s0.stl"), QString("UserDataInfo/TeethTypeData.dat")}) {
    bytes[name] += "changed";
    times[name] = later;
    Write(CaseFolder("K1") + "/" + name, bytes[name], later);
  }
  ASSERT_TRUE(Start(1, 3, "K1"));
  ASSERT_TRUE(WaitForEnd(2));
  // 5 plan files and the 2 touched ones make 7; the files that did not change since the first
  // upload are not sent again.
  EXPECT_EQ(finishes_[1].total, plans.size() + 2);
  EXPECT_EQ(finishes_[1].fail, 0);

  const QList<QJsonObject> records = Requests("/case/client/saveCaseFiles");
  // One record for each file sent: 13 from the first upload and 7 from the second, 20 in all.
  EXPECT_EQ(records.size(), uploaded2.size() + plans.size() + 2);
  QStringList sentNames;
  for (const QJsonObject& record : records) {
    // The log keeps the body as a string, so it has to be parsed once more before its fields can
    // be read.
    const QJsonObject body = QJsonDocument::fromJson(record.value("body").toString().toUtf8()).object();
    EXPECT_TRUE(body.contains("updateTime"));
    const QJsonObject entry = body.value("cmFileInfoAddVoList").toArray()[0].toObject();
    for (const char* key : {"fileKeyId", "fileName", "fileUrl", "fileUrlQiNi"}) EXPECT_TRUE(entry.contains(key)) << key;
    EXPECT_TRUE(entry.value("fileUrl").toString().startsWith("/K1/"));
    sentNames << entry.value("fileName").toString();
  }
  for (const char* never : {"notes.dat", "CmvCreateTeethBase.dat"}) EXPECT_FALSE(sentNames.contains(never)) << never;
  // The first upload accounts for four such names: `K1.rtd`, `K1.srtd`, `UpArch.rttsd` and
  // `DownArch.rttsd`. A fifth could only come from the second one.
  EXPECT_EQ(sentNames.filter(QRegularExpression("\\.(rtd|srtd|rttsd)$")).size(), 4) << "content 3 sent a mesh";

  // Into an empty work folder.
  QTemporaryDir other;
  // With nothing there to begin with, whatever is found afterwards came from the server.
  IniSetting::SetWorkDir(other.path());
  ASSERT_TRUE(Start(2, 0, "K1"));
  ASSERT_TRUE(WaitForEnd(3));
  // 18 files, not the 20 records: the two that were sent twice are listed once.
  EXPECT_EQ(finishes_[2].total, uploaded2.size() + plans.size());
  EXPECT_EQ(finishes_[2].fail, 0);
  QStringList found;
  QDirIterator walk(other.path() + "/K1", QDir::Files, QDirIterator::Subdirectories);
  while (walk.hasNext()) found << QDir(other.path() + "/K1").relativeFilePath(walk.next());
  // A directory walk promises no order, so both lists are sorted before they are compared.
  found.sort();
  QStringList expected = uploaded2 + plans;
  expected.sort();
  EXPECT_EQ(found, expected);
  for (const QString& name : expected) {
    // Read before the bytes, which may move it.
    EXPECT_EQ(QFileInfo(other.path() + "/K1/" + name).lastRead(),
              QDateTime(QDate(2002, 1, 15), QTime(12, 0), Qt::LocalTime))
        << name.toStdString();
    QFile file(other.path() + "/K1/" + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(file.readAll(), bytes[name]) << name.toStdString();
    // Seconds since the epoch do not depend on the zone, and comparing them drops fractions of a
    // second that the transfer need not keep.
    EXPECT_EQ(QFileInfo(file).lastModified().toUTC().toSecsSinceEpoch(), times[name].toSecsSinceEpoch())
        << name.toStdString();
  }

  // Neither token reached the log (upload tokens are 40 hex digits).
  EXPECT_FALSE(log.Contains(loginToken_));
  // The groups at both ends make it exactly 40 digits, so a longer run of hex digits in the log is
  // not taken for a token.
  EXPECT_FALSE(QRegularExpression("(^|[^0-9a-f])[0-9a-f]{40}($|[^0-9a-f])").match(log.Text()).hasMatch());
}

// In July Berlin is two hours ahead of UTC, so 10:20:30 UTC is 12:20:30 there, while the run in
// UTC has no offset that could hide or cause an error.
INSTANTIATE_TEST_SUITE_P(Zones, DataSyncRoundTrip, ::testing::Values("UTC", "Europe/Berlin"));

// ---------------------------------------------------------------- refusals

TEST_F(DataSyncTest, ServerNamesThatLeaveTheCaseFolderAreCountedFailedAndWriteNothing) {
  // The suffix is part of the storage key but not of the file name: the file is expected on disk
  // as plain `good_upper.rtp`.
  const QString u = "-13-3fa2b6c1-0d4e-4f5a-9b8c-7d6e5f4a3b2c";
  // The first two rows are good. The other seven each break one rule: a step up in the key,
  // another case's folder, a drive letter, backslashes, a control character, an empty name, and a
  // step up in the name.
  StartServer({"K2"}, QByteArray(),
              {{"good_upper.rtp", 13, "K2/UserDataInfo/Treatment/good_upper.rtp" + u, "good plan"},
               {"fileList.json", 30, "K2/UserDataInfo/Treatment/fileList.json", "{}"},
               {"x.rtp", 13, "K2/../evil_upper.rtp", "evil"},
               {"x.rtp", 13, "K9/evil_upper.rtp", "evil"},
               {"x.rtp", 13, "C:/evil_upper.rtp", "evil"},
               {"x.rtp", 13, "K2/a\\..\\evil_upper.rtp", ""},
               {"x.rtp", 13, "K2/a\x01_upper.rtp", ""},
               {"", 13, "K2/empty_upper.rtp", "evil"},
               {"../up.rtp", 13, "K2/named_upper.rtp", "evil"}});

  ASSERT_TRUE(Start(2, 0, "K2"));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finishes_[0].total, 9);
  EXPECT_EQ(finishes_[0].fail, 7);
  EXPECT_EQ(finishes_[0].success, 2);
  QStringList written;
  // The walk covers the whole work folder and not just `K2`, so a file written one level up or
  // into `K9` would show as well.
  QDirIterator walk(work_.path(), QDir::Files, QDirIterator::Subdirectories);
  while (walk.hasNext()) written << QDir(work_.path()).relativeFilePath(walk.next());
  written.sort();
  EXPECT_EQ(written,
            QStringList({"K2/UserDataInfo/Treatment/fileList.json", "K2/UserDataInfo/Treatment/good_upper.rtp"}));
  // Refused records are never fetched.
  int fetched = 0;
  for (const QJsonObject& entry : server_.RequestLog())
    if (entry.value("method") == "GET" && entry.value("path").toString().startsWith("/objects/")) ++fetched;
  EXPECT_EQ(fetched, 2);
}

TEST_F(DataSyncTest, AFileThatCannotReplaceTheOldOneCountsFailedAndLeavesItAlone) {
  StartServer(
      {"KB"}, QByteArray(),
      {{"fileList.json", 30, "KB/fileList.json", "{\"new\":1}"}, {"a_upper.rtp", 13, "KB/a_upper.rtp", "plan"}});
  // Something that is no file sits where the list would go.
  Write(CaseFolder("KB") + "/fileList.json/keep.txt", "kept", QDateTime::currentDateTimeUtc());
  // The list's target is now a folder with a file in it, which a downloaded file cannot replace.
  // The plan beside it has to arrive all the same.
  ASSERT_TRUE(Start(2, 0, "KB"));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finishes_[0].total, 2);
  EXPECT_EQ(finishes_[0].fail, 1);
  EXPECT_EQ(finishes_[0].success, 1);
  QFile kept(CaseFolder("KB") + "/fileList.json/keep.txt");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "kept");
  // No temporary file is left behind.
  EXPECT_EQ(QDir(CaseFolder("KB")).entryList(QDir::Files), QStringList({"a_upper.rtp"}));
}

// The file list gives each object's size; a body past it (with a margin) or
// cut short fails that file alone, and the file in the case folder stays as it
// was, with no temporary file beside it.
TEST_F(DataSyncTest, ADownloadIsBoundedByTheSizeTheListGave) {
  const QByteArray stored(200000, 's');
  // `s0.stl` has no rule and comes from the store whole. `x0.stl` is padded to 300000 bytes where
  // the list says 200000, and `ss0.stl` stops after 4 of its 10 bytes.
  StartServer(
      {"KL"}, R"({"rules": [
    {"method": "GET", "path": "/objects/KL/x0.stl", "bodyText": "x", "padToBytes": 300000},
    {"method": "GET", "path": "/objects/KL/ss0.stl", "bodyText": "0123456789", "stallAfterBytes": 4, "stallMs": 10}
  ]})",
      {{"s0.stl", 1, "KL/s0.stl", stored}, {"x0.stl", 2, "KL/x0.stl", stored}, {"ss0.stl", 23, "KL/ss0.stl", stored}});
  const QDateTime old(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
  // Known old bytes in all three places make it visible afterwards whether a file was replaced or
  // left alone.
  for (const char* name : {"s0.stl", "x0.stl", "ss0.stl"}) Write(CaseFolder("KL") + "/" + name, "old bytes", old);
  LogCapture log;
  ASSERT_TRUE(Start(2, 0, "KL"));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finishes_[0].total, 3);
  EXPECT_EQ(finishes_[0].success, 1);
  EXPECT_EQ(finishes_[0].fail, 2);
  struct Row {
    const char* name;
    QByteArray bytes;
  };
  const Row rows[] = {{"s0.stl", stored}, {"x0.stl", "old bytes"}, {"ss0.stl", "old bytes"}};
  for (const Row& row : rows) {
    QFile file(CaseFolder("KL") + "/" + row.name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << row.name;
    EXPECT_EQ(file.readAll(), row.bytes) << row.name;
  }
  // Hidden files are counted too, so a temporary file whose name starts with a dot would not go
  // unnoticed.
  EXPECT_EQ(QDir(CaseFolder("KL")).entryList(QDir::Files | QDir::Hidden).size(), 3);
  EXPECT_TRUE(log.Contains("download of x0.stl failed: larger than")) << log.Text().toStdString();
}

// ----------------------------------------------------------------- workers

TEST_F(DataSyncTest, DownloadRunsAtMostTenAtOnceAndEndsOnce) {
  StoredFiles files;
  for (int i = 0; i < 25; ++i) {
    const QString name = QString("Upper_gum_%1.ctm").arg(i, 2, 10, QChar('0'));
    files.append({name, 19, "K3/UserDataInfo/Treatment/" + name, "gum " + name.toUtf8()});
  }
  // The delay holds each download open for 150 ms, long enough for others to start beside it;
  // without it the requests might never overlap and the peak would say nothing.
  StartServer({"K3"}, R"({"rules": [{"method": "GET", "path": "/objects/*", "delayMs": 150, "passThrough": true}]})",
              files);

  ASSERT_TRUE(Start(2, 0, "K3"));
  ASSERT_TRUE(WaitForEnd());
  QTest::qWait(300);  // nothing more may come
  EXPECT_EQ(finishes_.size(), 1);
  // Progress is signalled once per file, so it must reach the number of files exactly.
  EXPECT_EQ(progress_, 25);
  EXPECT_EQ(finishes_[0].total, 25);
  EXPECT_EQ(finishes_[0].success, 25);
  int peak = 0, downloads = 0;
  for (const QJsonObject& entry : server_.RequestLog())
    if (entry.contains("inFlight")) {
      // The highest count of requests in flight has to stay within the bound of 10, and above 1 to
      // prove that the downloads did run side by side.
      peak = std::max(peak, entry.value("inFlight").toInt());
      ++downloads;
    }
  EXPECT_EQ(downloads, 25);
  EXPECT_LE(peak, 10);
  EXPECT_GT(peak, 1);
}

// Five files of content 2, the second and fourth refused by the store.
TEST_F(DataSyncTest, RefusedUploadsCountAsFailed) {
  // Each rule serves one request and is then spent, so the uploads meet in turn: store, 403,
  // store, 403. The fifth finds no rule left and goes to the store, which gives 3 successes and 2
  // failures.
  StartServer({"K4"}, R"({"rules": [
    {"method": "POST", "path": "/objects/upload", "passThrough": true, "times": 1},
    {"method": "POST", "path": "/objects/upload", "status": 403, "body": {"error": "no"}, "times": 1},
    {"method": "POST", "path": "/objects/upload", "passThrough": true, "times": 1},
    {"method": "POST", "path": "/objects/upload", "status": 403, "body": {"error": "no"}, "times": 1}
  ]})");
  const QDateTime time(QDate(2026, 7, 1), QTime(8, 0), Qt::UTC);
  for (const char* name : {"s0.stl", "x0.stl", "ss0.stl", "sx0.stl", "K4.rtd"})
    Write(CaseFolder("K4") + "/" + name, QByteArray("mesh ") + name, time);
  ASSERT_TRUE(Start(1, 2, "K4"));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finishes_[0].total, 5);
  EXPECT_EQ(finishes_[0].success, 3);
  EXPECT_EQ(finishes_[0].fail, 2);
  EXPECT_EQ(progress_, 5);
  // A file that the store refused gets no record, so the server never lists an object it does not
  // have.
  EXPECT_EQ(Requests("/case/client/saveCaseFiles").size(), 3);
}

TEST_F(DataSyncTest, UploadWorkerGivesBackTheStoresCodeAndRefusesAnotherKey) {
  // The first upload gets a 401, the second a success that names a key other than the one sent,
  // and the third finds both rules spent and reaches the store.
  StartServer({"K5"}, R"({"rules": [
    {"method": "POST", "path": "/objects/upload", "status": 401, "body": {"error": "bad token"}, "times": 1},
    {"method": "POST", "path": "/objects/upload", "body": {"key": "K5/elsewhere"}, "times": 1}
  ]})");
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  ASSERT_TRUE(front->Request(ServerApi::kQiNiuToken, REQUEST_GET));
  const QString token = GenerateJson::ParseDataString(front->GetReplyData());
  QList<FileStat> files;
  for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
    FileStat file;
    file.filePath = CaseFolder("K5") + "/" + name;
    Write(file.filePath, name, QDateTime::currentDateTimeUtc());
    file.fileUrl = DataSync::MakeObjectKey(work_.path(), file.filePath, 25);
    // The name serves as the record's data, so the signal's argument tells which file it belongs
    // to.
    file.jsonData = name;
    files << file;
  }
  UploadThread worker;
  QSignalSpy records(&worker, &UploadThread::triggerOnUpdateRemoteFileInfo);
  QSignalSpy progress(&worker, &UploadThread::triggerOnRefreshProgressBar);
  QSignalSpy finished(&worker, &UploadThread::triggerOnFinishUpload);
  // The slot is called directly and runs in this thread. The spies are therefore complete when it
  // returns, and no waiting is needed.
  worker.onUploadStart(files, token);
  ASSERT_EQ(finished.size(), 1);
  const auto failed = finished[0][0].value<QList<FileStat>>();
  ASSERT_EQ(failed.size(), 2);
  EXPECT_EQ(failed[0].errorCode, 401);
  // The code is the HTTP status the store gave: 200 for a file that still counts as failed because
  // the reply's key did not match.
  EXPECT_EQ(failed[1].errorCode, 200);
  // Failed files move the progress on as well, so it reaches 3 although one file went through.
  EXPECT_EQ(progress.size(), 3);
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records[0][1].toByteArray(), "c.dat");
}

TEST_F(DataSyncTest, AFileWhoseRecordFailsThreeTimesCountsFailed) {
  // The three refusals use up the tries of one file. The rule is then spent and the other file's
  // record is accepted, which gives three error lines in the log but a single failure.
  StartServer({"K6"}, R"({"rules": [
    {"method": "POST", "path": "/case/client/saveCaseFiles", "body": {"code": 500, "msg": "records down"}, "times": 3}
  ]})");
  Write(CaseFolder("K6") + "/s0.stl", "scan", QDateTime::currentDateTimeUtc());
  Write(CaseFolder("K6") + "/x0.stl", "scan", QDateTime::currentDateTimeUtc());
  LogCapture log;
  ASSERT_TRUE(Start(1, 2, "K6"));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(log.Text().count("Upload File Error:"), 3);
  EXPECT_EQ(finishes_[0].total, 2);
  EXPECT_EQ(finishes_[0].fail, 1);
  EXPECT_EQ(finishes_[0].success, 1);
}

// The files are stored while another call waits in its local event loop
// (the case list's load, when the user left the case during its upload):
// their records go to the server once that call returned, not refused.
TEST_F(DataSyncTest, FilesStoredWhileAnotherCallWaitsAreRecordedWhenItReturned) {
  StartServer({"K9"}, R"({"rules": [{"method": "GET", "path": "/slow", "delayMs": 1500, "body": {"code": 0}}]})");
  Write(CaseFolder("K9") + "/s0.stl", "scan", QDateTime::currentDateTimeUtc());
  Write(CaseFolder("K9") + "/x0.stl", "scan", QDateTime::currentDateTimeUtc());
  ASSERT_TRUE(Start(1, 2, "K9"));
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // The front waits here in a local event loop for 1.5 seconds, in which the two small files have
  // time to be stored. Their records become due while the front is still taken.
  ASSERT_TRUE(front->Request("slow", REQUEST_GET));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finishes_[0].total, 2);
  EXPECT_EQ(finishes_[0].fail, 0);
  EXPECT_EQ(finishes_[0].success, 2);
  EXPECT_EQ(Requests("/case/client/saveCaseFiles").size(), 2);
}

// ------------------------------------------------------------------- scans

TEST_F(DataSyncTest, EruptionCapContentScansOnlySproutHatFiles) {
  // Four names that come close: the right file, another `.dat` that passes the name filter but not
  // the content, and two that contain `SproutHat.dat` but end in something else.
  const QDateTime time = QDateTime::currentDateTimeUtc();
  for (const char* name : {"UserDataInfo/SproutHat.dat", "UserDataInfo/TeethTypeData.dat", "old_SproutHat.dat.bak",
                           "UserDataInfo/SproutHat.dat.stl"})
    Write(CaseFolder("S1") + "/" + name, "x", time);
  sync_->SetSyncFileType(4);
  QStringList names;
  // The scan reads the folder alone, so this test starts no server.
  for (const FileStat& file : sync_->GetLocalFileList("S1", CaseFolder("S1"), 2, {"*.dat"})) names << file.fileName;
  EXPECT_EQ(names, QStringList({"SproutHat.dat"}));
}

TEST_F(DataSyncTest, AvatarUploadSendsOnlyListedFilesOfTheFolder) {
  StartServer({"K0"});
  QTemporaryDir pictures;
  Write(pictures.filePath("photo.png"), "png", QDateTime::currentDateTimeUtc());
  Write(pictures.filePath("unlisted.png"), "png", QDateTime::currentDateTimeUtc());
  Write(work_.filePath("outside.png"), "png", QDateTime::currentDateTimeUtc());
  // For content 5 the first argument is a folder, not a case id. `photo.png` is both listed and
  // inside it; `unlisted.png` lacks the first and `outside.png` the second.
  ASSERT_TRUE(Start(1, 5, pictures.path(), {pictures.filePath("photo.png"), work_.filePath("outside.png")}));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finishes_[0].total, 1);
  EXPECT_EQ(finishes_[0].success, 1);
  const QList<FileStat> files = sync_->GetSyncFileList();
  ASSERT_EQ(files.size(), 1);
  // The key is built from the path relative to the picture folder, so nothing of the local path
  // above it is sent.
  EXPECT_TRUE(files[0].fileUrl.startsWith("/photo.png-0-")) << files[0].fileUrl.toStdString();
  EXPECT_TRUE(Requests("/case/client/saveCaseFiles").isEmpty());
}

// What the file-list scan takes: listed files the walk of the folder would
// meet, whatever else the folder holds.
TEST_F(DataSyncTest, TheListedScanTakesWhatTheWalkWouldMeet) {
  QTemporaryDir folder;
  const QString root = folder.path();
  const QDateTime time = QDateTime::currentDateTimeUtc();
  for (const char* name : {"a.png", "sub/b.jpg", "sub/deep/c.PNG", ".hidden/d.png", "e.png.txt", "f.png", "h.bmp"})
    Write(root + "/" + name, "pic", time);
  Write(root + "/empty.png", QByteArray(), time);
  // One link leads to a folder and one to a file. Both targets are pictures that are taken under
  // their own paths, so a refusal can only come from the link.
  ASSERT_TRUE(QFile::link(root + "/sub", root + "/linked"));
  ASSERT_TRUE(QFile::link(root + "/f.png", root + "/g.png"));
  Write(work_.filePath("outside.png"), "pic", time);
  struct Row {
    QString listed;
    bool taken;
  };
  const Row rows[] = {
      {root + "/a.png", true},
      {root + "/sub/b.jpg", true},
      {root + "/sub/deep/c.PNG", true},  // the filters ignore case, as the walk's do
      {root + "/.hidden/d.png", false},
      {root + "/e.png.txt", false},
      {root + "/empty.png", false},
      {root + "/linked/b.jpg", false},  // through a link
      {root + "/g.png", false},         // a link itself
      {root + "/sub/../a.png", false},  // written differently
      {root + "//a.png", false},
      {root + "/missing.png", false},
      {work_.filePath("outside.png"), false},
      {root + "/h.bmp", true},
  };
  for (const Row& row : rows) {
    // Each row is scanned on its own, so a wrong answer can be traced to the one path that was
    // listed.
    const DataSync::ListedScan scan =
        DataSync::ScanListedFiles(root, {"*.jpg", "*.png", "*.bmp", "*.jpeg"}, 1, root, {row.listed});
    EXPECT_EQ(scan.files.size(), row.taken ? 1 : 0) << row.listed.toStdString();
    if (row.taken && !scan.files.isEmpty()) {
      EXPECT_EQ(scan.files[0].filePath, row.listed);
      // The part after the root is kept with its slash: `/sub/b.jpg` gives a key that starts with
      // `/sub/b.jpg-0-`.
      EXPECT_TRUE(scan.files[0].fileUrl.startsWith(row.listed.mid(root.size()) + "-0-"));
    }
  }
  // One record per listed file, in the order listed; a missing folder is said.
  const QStringList listed = {root + "/h.bmp", root + "/a.png", root + "/h.bmp"};
  // `h.bmp` is listed twice but gives one record, and it stays ahead of `a.png` because the order
  // is that of the list, not of the alphabet.
  const DataSync::ListedScan both = DataSync::ScanListedFiles(root, {"*.png", "*.bmp"}, 1, root, listed);
  ASSERT_EQ(both.files.size(), 2);
  EXPECT_EQ(both.files[0].fileName, "h.bmp");
  EXPECT_EQ(both.files[1].fileName, "a.png");
  EXPECT_FALSE(both.folderMissing);
  EXPECT_TRUE(DataSync::ScanListedFiles(root + "/none", {"*.png"}, 1, root, listed).folderMissing);
}

// The scan of a file-list upload runs off the GUI thread: the start returns
// before it, and a scan that finds nothing still ends the sync, with each
// listed file counted failed.
TEST_F(DataSyncTest, AFileListUploadScansAfterTheStartReturned) {
  StartServer({"K0"});
  QTemporaryDir pictures;
  Write(pictures.filePath("photo.png"), "png", QDateTime::currentDateTimeUtc());
  ASSERT_TRUE(Start(1, 5, pictures.path(), {pictures.filePath("photo.png")}));
  // The list is still empty although the start succeeded, as the scan's result is taken over
  // later, once the event loop runs. Until then the sync already counts as busy.
  EXPECT_TRUE(sync_->GetSyncFileList().isEmpty());
  EXPECT_TRUE(sync_->IsBusy());
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finishes_[0].success, 1);
  ASSERT_EQ(sync_->GetSyncFileList().size(), 1);

  // Neither file exists, so the scan brings nothing to send. The total is then the number of
  // listed files, 2, and both count as failed.
  ASSERT_TRUE(Start(1, 5, pictures.path(), {pictures.filePath("gone.png"), pictures.filePath("gone.jpg")}));
  ASSERT_TRUE(WaitForEnd(2));
  EXPECT_EQ(finishes_[1].total, 2);
  EXPECT_EQ(finishes_[1].fail, 2);
  EXPECT_FALSE(sync_->IsBusy());
  // This one request is the upload of `photo.png`; the second sync sent none.
  EXPECT_EQ(Requests("/objects/upload").size(), 1);
}

// ------------------------------------------------------------- start rules

TEST_F(DataSyncTest, AStartWhileBusyIsRefusedAndTheFirstSyncEndsOnItsOwn) {
  // The delay of 300 ms keeps the first sync running while the second start is tried.
  StartServer({"K7"}, R"({"rules": [{"method": "GET", "path": "/objects/*", "delayMs": 300, "passThrough": true}]})",
              {{"fileList.json", 30, "K7/fileList.json", "{}"}});
  LogCapture log;
  ASSERT_TRUE(Start(2, 0, "K7"));
  sync_->SetSyncType(1);  // ignored while busy
  EXPECT_FALSE(sync_->StartDataSync("K7", {}));
  EXPECT_TRUE(log.Contains("It is working"));
  ASSERT_TRUE(WaitForEnd());
  // The extra wait gives a second end signal, which must not come, the time to show up.
  QTest::qWait(200);
  ASSERT_EQ(finishes_.size(), 1);
  EXPECT_EQ(finishes_[0].syncType, 2);
  EXPECT_EQ(finishes_[0].success, 1);
}

// A sync started from a click while another window's call waits in its
// local event loop cannot ask the server: it says so, not the front's last
// error of another call.
TEST_F(DataSyncTest, AStartWhileAnotherCallWaitsSaysSo) {
  StartServer({"KW"}, R"({"rules": [{"method": "GET", "path": "/slow", "delayMs": 500, "body": {"code": 0}}]})",
              {{"fileList.json", 30, "KW/fileList.json", "{}"}});
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // The value starts as true, so the check below also fails if the timer never ran its start.
  bool started = true;
  // The timer fires about 100 ms into the slow call, whose local event loop runs the start while
  // the front is still waiting for its answer.
  QTimer::singleShot(100, [&] { started = Start(2, 0, "KW"); });
  ASSERT_TRUE(front->Request("slow", REQUEST_GET));
  EXPECT_FALSE(started);
  EXPECT_EQ(cancels_, QStringList{"Another server call is still running, please try again"});
  EXPECT_TRUE(Requests("/case/client/getPcFiles/KW").isEmpty());
  // Once it returned, the same start goes through.
  ASSERT_TRUE(Start(2, 0, "KW"));
  // The refused start counted as the first end through its cancel, so the finished download is the
  // second.
  ASSERT_TRUE(WaitForEnd(2));
  EXPECT_EQ(finishes_[0].success, 1);
}

TEST_F(DataSyncTest, StartRules) {
  // The rule refuses one token request and is then spent, so the same upload fails the first time
  // and goes through the second time.
  StartServer({"K8"}, R"({"rules": [
    {"method": "GET", "path": "/case/fileInfo/qiNiuToken", "body": {"code": 500, "msg": "no token"}, "times": 1}
  ]})");
  // Empty case id.
  QSignalSpy messages(sync_.get(), &DataSync::triggerOnSendMsg);
  EXPECT_FALSE(Start(1, 2, ""));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0][1].toString(), "Case ID or path is empty");
  // An id that would leave the work folder starts nothing.
  for (const char* id : {"../K8", "K8/..", "/tmp"}) {
    EXPECT_FALSE(Start(2, 0, id)) << id;
    // Giving a file list must not get round the check of the id, so the upload is tried with one
    // too.
    EXPECT_FALSE(Start(1, 1, id, {CaseFolder("K8") + "/s0.stl"})) << id;
  }
  EXPECT_FALSE(QDir(work_.path() + "/../K8").exists());
  // The login made by the fixture is the one request so far; the refused starts did not reach the
  // server.
  for (const QJsonObject& entry : server_.RequestLog()) EXPECT_EQ(entry.value("path").toString(), "/login/token");

  // The server has no files: a download is cancelled with an empty text.
  EXPECT_FALSE(Start(2, 0, "K8"));
  ASSERT_EQ(cancels_.size(), 1);
  EXPECT_TRUE(cancels_[0].isEmpty());

  // The file list fails: the front's text.
  EXPECT_FALSE(Start(2, 0, "NOPE"));
  ASSERT_EQ(cancels_.size(), 2);
  EXPECT_FALSE(cancels_[1].isEmpty());
  EXPECT_EQ(cancels_[1], NetworkRequestFrame::GetInstance()->GetErrorMessage());

  // No upload token: false and no end signal.
  Write(CaseFolder("K8") + "/s0.stl", "scan", QDateTime::currentDateTimeUtc());
  // The refusal is reported by the return value alone. The short wait after it would let a late
  // finish arrive before the list is checked.
  EXPECT_FALSE(Start(1, 2, "K8"));
  QTest::qWait(100);
  EXPECT_TRUE(finishes_.isEmpty());

  // Upload it, then nothing is newer: an end at once with all counts 0.
  ASSERT_TRUE(Start(1, 2, "K8"));
  // Two cancels came before, so this upload is the third end.
  ASSERT_TRUE(WaitForEnd(3));
  EXPECT_EQ(finishes_[0].success, 1);
  // The local file is now an hour older than the upload just made, so the server's copy counts as
  // the newer one.
  Write(CaseFolder("K8") + "/s0.stl", "scan", QDateTime::currentDateTimeUtc().addSecs(-3600));
  ASSERT_TRUE(Start(1, 2, "K8"));
  // There is no wait before this check: with nothing to send, the end signal comes while the start
  // is still running.
  ASSERT_EQ(finishes_.size(), 2);
  EXPECT_EQ(finishes_[1].total, 0);
  EXPECT_EQ(finishes_[1].success, 0);
  EXPECT_EQ(finishes_[1].fail, 0);
  EXPECT_TRUE(sync_->GetSyncFileList().isEmpty());

  // An unknown direction is ignored: the last one (upload) stays.
  sync_->SetSyncType(3);
  // The start is called directly because the helper would set a type again. Content 2 also stays
  // from the last start, so this is once more an upload with nothing newer.
  ASSERT_TRUE(sync_->StartDataSync("K8", {}));
  ASSERT_EQ(finishes_.size(), 3);
  EXPECT_EQ(finishes_[2].syncType, 1);
  EXPECT_FALSE(Start(1, 7, "K8"));
  EXPECT_TRUE(boxes_.isEmpty());
}

TEST_F(DataSyncTest, UploadOfAMissingFolderWarnsAndSendsNothing) {
  StartServer({"K9"});
  // A missing folder is no failed start: it returns true, shows one warning and ends at once with
  // a total of 0.
  ASSERT_TRUE(Start(1, 2, "K9"));
  EXPECT_EQ(boxes_, QStringList({"Warning: Path does not exist"}));
  ASSERT_EQ(finishes_.size(), 1);
  EXPECT_EQ(finishes_[0].total, 0);
}

TEST_F(DataSyncTest, DestroyingTheSyncWaitsForTheBatch) {
  // The delay keeps both downloads open at the moment the sync is destroyed.
  StartServer(
      {"KA"}, R"({"rules": [{"method": "GET", "path": "/objects/*", "delayMs": 300, "passThrough": true}]})",
      {{"fileList.json", 30, "KA/fileList.json", "{\"a\":1}"}, {"plan_upper.rtp", 13, "KA/plan_upper.rtp", "plan"}});
  ASSERT_TRUE(Start(2, 0, "KA"));
  // The destructor returns only when the batch is done, so the files are checked right after it
  // without running the event loop.
  sync_.reset();
  QFile plan(CaseFolder("KA") + "/plan_upper.rtp");
  ASSERT_TRUE(plan.open(QIODevice::ReadOnly));
  EXPECT_EQ(plan.readAll(), "plan");
  EXPECT_TRUE(QFile::exists(CaseFolder("KA") + "/fileList.json"));
}

}  // namespace
