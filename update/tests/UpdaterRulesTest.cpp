// The rules the updater applies to what the server sends: names and paths,
// reply envelopes, record parsing, request URLs, settings and placement.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include "update/FilePlacement.h"
#include "update/GenerateJson.h"
#include "update/NetworkBase.h"
#include "update/NetworkRequestFrame.h"
#include "update/UpdatePaths.h"
#include "UpdaterTestUtil.h"

namespace update {
namespace {

using test::ReadBytes;
using test::WriteBytes;
using test::WriteSettings;

// Each record is default-constructed, so a test sets just the fields its case turns on.
QList<FileStat> Records(int count) {
  QList<FileStat> records;
  for (int i = 0; i < count; ++i) records.append(FileStat());
  return records;
}

TEST(UpdaterPaths, TargetsStayInsideTheInstallFolder) {
  const QString root = "/opt/install";
  struct Row {
    const char* folder;
    const char* name;
    const char* target;  // nullptr: refused
  };
  // The first two rows differ only in where the slash stands and end at the same target, so
  // slashes around the folder carry no meaning. The row "a/../../b" starts inside the root but
  // climbs above it: into a, back to the root, then one level higher.
  const Row rows[] = {
      {"bin/", "a.dll", "/opt/install/bin/a.dll"},
      {"/bin", "a.dll", "/opt/install/bin/a.dll"},
      {"", "a.dll", "/opt/install/a.dll"},
      {"/", "a.dll", "/opt/install/a.dll"},
      {"../", "a.dll", nullptr},
      {"a/../../b", "a.dll", nullptr},
      {"C:", "a.dll", nullptr},
      {"bin\\x", "a.dll", nullptr},
      {"", "..", nullptr},
      {"", ".", nullptr},
      {"", "", nullptr},
      {"", "a/b.dll", nullptr},
      {"", "a\nb.dll", nullptr},
  };
  for (const Row& row : rows) {
    QList<FileStat> records = Records(1);
    // filePath changes its meaning in BuildTargets: it goes in as the folder the server named and
    // comes out as the full target path. webName is the name as sent, and fileName is filled from
    // it.
    records[0].filePath = row.folder;
    records[0].webName = row.name;
    QString error;
    const bool built = BuildTargets(records, root, &error);
    SCOPED_TRACE(std::string(row.folder) + " | " + row.name);
    if (row.target) {
      // A failed ASSERT ends the whole test, so the rows after it are not tried; the trace above
      // names the row that failed.
      ASSERT_TRUE(built) << error.toStdString();
      EXPECT_EQ(records[0].filePath, row.target);
      EXPECT_EQ(records[0].fileName, row.name);
    } else {
      EXPECT_FALSE(built);
      EXPECT_EQ(records[0].filePath, row.folder) << "a refused list is left as it was";
    }
  }
}

TEST(UpdaterPaths, NoFolderToStayInsideRefusesEveryTarget) {
  // An empty root, the file system root and a relative path give no folder that a target could be
  // held inside. The error pointer is null here, so BuildTargets has to refuse without writing a
  // message through it.
  for (const char* root : {"", "/", "relative/install"}) {
    QList<FileStat> records = Records(1);
    records[0].webName = "a.dll";
    EXPECT_FALSE(BuildTargets(records, root, nullptr)) << root;
  }
}

TEST(UpdaterPaths, OneTargetNamedTwiceIsRefused) {
  QList<FileStat> records = Records(2);
  records[0].filePath = "bin/";
  records[0].webName = "a.dll";
  records[1].filePath = "/bin";
  records[1].webName = "a.dll";
  // The folder texts differ, but both records come to /opt/install/bin/a.dll, so the clash shows
  // only once the targets are built and compared.
  EXPECT_FALSE(BuildTargets(records, "/opt/install", nullptr));
  // Placement keeps a Temp and an Old file next to a target, so those names count as taken as
  // well. records[0] is not set again: a refused list is left as it was, so it still holds "bin/"
  // and not a full path.
  for (const char* clash : {"a.dllTemp", "a.dllOld"}) {
    records[1].filePath = "bin/";
    records[1].webName = clash;
    EXPECT_FALSE(BuildTargets(records, "/opt/install", nullptr)) << clash << " would overwrite a.dll's files";
  }
}

TEST(UpdaterPaths, VersionTextsAreCheckedAndEncoded) {
  EXPECT_TRUE(IsValidVersion("1.0.0"));
  EXPECT_TRUE(IsValidVersion("v2_beta-3"));
  // The last text is made of allowed letters only, so it is its length that gets it refused. The
  // others hold a slash, a space or a question mark, which would change the request path, or
  // nothing at all.
  for (const char* bad : {"", "1.0/../x", "1 0", "1.0?x=1", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
    EXPECT_FALSE(IsValidVersion(bad)) << bad;
  }
  EXPECT_EQ(VersionPath("resource/softInfo/getSoftVersion", "1.0.0"), "resource/softInfo/getSoftVersion/1.0.0");
  // The slash becomes %2F and the space %20, so the version stays a single path segment whatever
  // it contains.
  EXPECT_EQ(VersionPath("p", "a/b c"), "p/a%2Fb%20c");
}

TEST(UpdaterReplies, EnvelopeDecidesTheResultFlag) {
  NetworkRequestFrame& frame = NetworkRequestFrame::GetInstance();
  struct Row {
    const char* body;
    int flag;
  };
  const Row rows[] = {
      {"", NetworkRequestFrame::kEmptyReply},
      {"plain text", NetworkRequestFrame::kEmptyReply},
      {R"({"data":{}})", NetworkRequestFrame::kEmptyReply},
      {R"({"code":"0"})", NetworkRequestFrame::kEmptyReply},
      {"[1,2]", NetworkRequestFrame::kEmptyReply},
      {R"({"code":0,"data":[]})", NetworkRequestFrame::kSuccess},
      {R"({"code":401})", NetworkRequestFrame::kServerCode},
  };
  for (const Row& row : rows) {
    // The frame is shared and keeps its flag between calls. Without this reset, a reply that set
    // no flag could pass on the value left by the row before, as several rows in a sequence expect
    // kEmptyReply.
    frame.SetResultFlag(0);
    frame.CheckReply(QByteArray(row.body));
    EXPECT_EQ(frame.GetResultFlag(), row.flag) << row.body;
  }
  // This message is the one left by the row with code 401, so that row has to stay last in the
  // table.
  EXPECT_EQ(frame.GetErrorMessage(), QString::fromUtf8("无效的Token"));
  frame.CheckReply(QByteArray());
  frame.CheckReply(QByteArray());
  // Two empty replies in a row still give one "Time out", so a new message replaces the old one
  // and is not added to it.
  EXPECT_EQ(frame.GetErrorMessage().count("Time out"), 1);
}

TEST(UpdaterReplies, FileListRecordsCarryDigestAndSize) {
  const QByteArray body = R"({"code":0,"data":[
      {"fileName":"a+b.dll","filePath":"bin/","updateTime":"2024-03-01T08:30:00Z","fileKeyId":7,
       "fileUrl":"k/a","fileUrlQiNiu":"http://127.0.0.1:1/objects/a+b.dll?e=1","sha256":"ab","fileSize":12},
      {"fileName":5,"fileSize":-3},
      "not an object"]})";
  const QList<FileStat> records = GenerateJson::ParseUpdateFileList(body);
  // An entry that is not an object still yields a record, an empty one, so the list keeps the
  // length and order of the reply. ASSERT is used because the lines below index up to 2.
  ASSERT_EQ(records.size(), 3);
  EXPECT_EQ(records[0].webName, "a+b.dll");
  EXPECT_EQ(records[0].filePath, "bin/");
  // The plus sign turns into a space in the URL only; webName above keeps it.
  EXPECT_EQ(records[0].fileUrlQiNiu, "http://127.0.0.1:1/objects/a b.dll?e=1");
  EXPECT_EQ(QUrl(records[0].fileUrlQiNiu).toEncoded(QUrl::RemoveQuery), "http://127.0.0.1:1/objects/a%20b.dll");
  // QDateTime compares instants. The tests run in the Asia/Shanghai zone, so a parser that dropped
  // the Z would read 08:30 local time, which is 00:30 UTC, and fail here.
  EXPECT_EQ(records[0].updateTime, QDateTime(QDate(2024, 3, 1), QTime(8, 30), Qt::UTC));
  EXPECT_EQ(records[0].fileType, 7);
  EXPECT_EQ(records[0].sha256, "ab");
  EXPECT_EQ(records[0].fileSize, 12);
  // A number in place of a text is not converted: 5 gives an empty name, not "5".
  EXPECT_TRUE(records[1].webName.isEmpty());
  EXPECT_EQ(records[1].fileSize, -1) << "a negative size is no size";
  EXPECT_TRUE(records[2].webName.isEmpty());

  EXPECT_TRUE(GenerateJson::ParseUpdateFileList("plain text").isEmpty());
  // The 9 is a marker: an unreadable reply must leave the caller's flag untouched. The next reply
  // does overwrite it, and since 1.5 is not a whole number the flag becomes 0, not 1, while the
  // version is still returned.
  int flag = 9;
  EXPECT_TRUE(GenerateJson::ParseSoftVersion("plain text", flag).isEmpty());
  EXPECT_EQ(flag, 9);
  EXPECT_EQ(GenerateJson::ParseSoftVersion(R"({"code":0,"data":{"softVersion":"2.0","updateFlag":1.5}})", flag), "2.0");
  EXPECT_EQ(flag, 0);
  const FileStat installer =
      GenerateJson::ParseInstallerInfo(R"({"code":0,"data":{"fileName":"setup.bin","filePath":"x/"}})");
  EXPECT_EQ(installer.webName, "setup.bin");
  EXPECT_TRUE(installer.filePath.isEmpty()) << "the installer's folder is never the server's";
}

TEST(UpdaterRequests, UrlsFollowTheTransportRule) {
  struct Row {
    const char* host;
    bool allowPlain;
    const char* path;
    bool withPort;
    const char* url;
  };
  // The loopback host gets plain http without permission, another host only when allowPlain is
  // set, and otherwise https. The last two paths bring their own host, so the configured address
  // and port play no part in them.
  const Row rows[] = {
      {"127.0.0.1", false, "resource/softInfo/getSoftVersion/1.0.0", true,
       "http://127.0.0.1:8080/resource/softInfo/getSoftVersion/1.0.0"},
      {"127.0.0.1", false, "resource/softInfo/getUpdateFiles/1.0.0", true,
       "http://127.0.0.1:8080/resource/softInfo/getUpdateFiles/1.0.0"},
      {"updates.example.com", false, "resource/softInfo/getPcSoft/1.0.0", true,
       "https://updates.example.com:8080/resource/softInfo/getPcSoft/1.0.0"},
      {"updates.example.com", true, "resource/softInfo/getPcSoft/1.0.0", true,
       "http://updates.example.com:8080/resource/softInfo/getPcSoft/1.0.0"},
      {"127.0.0.1", false, "cdn.example.com/a.dll", false, "https://cdn.example.com/a.dll"},
      {"127.0.0.1", false, "https://cdn.example.com/a.dll", false, "https://cdn.example.com/a.dll"},
  };
  for (const Row& row : rows) {
    // The settings are written before the NetworkBase is built, so the row's values hold whether
    // they are read on construction or in SetRequestUrl.
    WriteSettings(
        {{"Setting/serverAddr", row.host}, {"Setting/port", 8080}, {"Setting/allowPlainHttp", row.allowPlain}});
    NetworkBase base;
    base.SetRequestUrl(row.path, false, row.withPort);
    EXPECT_EQ(base.GetUrl().toString(), row.url) << row.path;
  }
  // "http" somewhere inside a path does not make it absolute.
  EXPECT_FALSE(NetworkBase::IsAbsoluteUrl("/objects/httpd.conf"));
  EXPECT_FALSE(NetworkBase::IsAbsoluteUrl("cdn/httpfiles/a.dll"));
  EXPECT_TRUE(NetworkBase::IsAbsoluteUrl("http://a/b"));
  // The whole query is dropped, as signatures and tokens travel there and would otherwise end up
  // in the log.
  EXPECT_EQ(NetworkBase::LoggableUrl(QUrl("http://127.0.0.1:1/objects/a?e=1&token=secret")),
            "http://127.0.0.1:1/objects/a");
}

TEST(UpdaterRequests, PlainHttpToAnotherHostIsNeverSent) {
  // allowPlainHttp is left out on purpose: WriteSettings clears the file first, so a true written
  // by an earlier test cannot carry over.
  WriteSettings({{"Setting/serverAddr", "127.0.0.1"}, {"Setting/port", 9}});
  NetworkBase base;
  base.SetRequestUrl("http://192.0.2.1:9/objects/a.dll", false, false);
  base.Download(10);
  EXPECT_TRUE(base.GetReplyData().isEmpty());
}

TEST(UpdaterSettings, ReadsTheMainProgramsFile) {
  const QString path = IniSetting::GetConfigFilePath();
  EXPECT_TRUE(path.endsWith("/Molvra AI/vtkTraining.dll")) << path.toStdString();
  // The data folder contains the application name, which the test main sets to MolvraUpdate.
  // Swapping that part leads to the main program's folder.
  EXPECT_EQ(QFileInfo(path).absolutePath(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).replace("MolvraUpdate", "Molvra AI"));
  // A port that is present but not a number reads as 0, while a missing one reads as -1, so
  // callers can tell the two apart.
  WriteSettings({{"Setting/port", "x"}});
  EXPECT_EQ(IniSetting::GetPort(), 0);
  WriteSettings({});
  EXPECT_EQ(IniSetting::GetPort(), -1);
}

TEST(UpdaterSettings, CopiedFromTheProgramFolderOnlyWhenMissing) {
  QTemporaryDir install;
  // Declared after the temporary folder, so it is destroyed first and the install folder is reset
  // before the directory is deleted.
  test::SeamScope seams(install.path());
  // The copy is made only when no file exists, so one left by an earlier test has to go before the
  // template is read.
  QFile::remove(IniSetting::GetConfigFilePath());
  ASSERT_TRUE(WriteBytes(install.path() + "/vtkTraining.dll", "[Setting]\nserverAddr=from-template\n"));
  EXPECT_EQ(IniSetting::GetServerAddr(), "from-template");
  WriteSettings({{"Setting/serverAddr", "mine"}});
  EXPECT_EQ(IniSetting::GetServerAddr(), "mine") << "an existing file is used unchanged";

  // Under another name the updater keeps to its own folder.
  QCoreApplication::setApplicationName("OtherUpdater");
  const QString own = IniSetting::GetConfigFilePath();
  // The name is global to the process and decides the settings folder, so it is put back at once
  // for the tests that follow.
  QCoreApplication::setApplicationName("MolvraUpdate");
  EXPECT_TRUE(own.endsWith("/OtherUpdater/vtkTraining.dll")) << own.toStdString();
  // Only GetConfigFilePath ran under the other name, so asking for the path is enough to put the
  // file there.
  EXPECT_TRUE(QFileInfo::exists(own));
}

TEST(UpdaterWindow, SitsAboveTheBottomOfTheScreen) {
  // The window's top edge lies 768 - 568 = 200 above the bottom of the screen.
  EXPECT_EQ(UpdateWindowPosition(QSize(1366, 768)), QPoint(233, 568));
}

// A target that cannot be replaced (a non-empty folder, which no rename
// replaces even as root) rolls back the files already put in place.
TEST(UpdaterPlacement, FailedReplacementRestoresEverything) {
  QTemporaryDir install;
  const QString root = install.path();
  ASSERT_TRUE(WriteBytes(root + "/a.dll", "old a"));
  ASSERT_TRUE(WriteBytes(root + "/c.dll/inside.txt", "keeps c a folder"));
  QList<FileStat> records = Records(3);
  // The three cases are a file with an old version, a file that is new, and a target blocked by a
  // folder. The blocked one comes last, behind two that can be placed.
  const char* names[] = {"a.dll", "b.dat", "c.dll"};
  for (int i = 0; i < 3; ++i) {
    records[i].filePath = root + "/" + names[i];
    // PlaceAll takes the new contents from the TempPath of each target, so they have to be there
    // before it is called.
    ASSERT_TRUE(WriteBytes(FilePlacement::TempPath(records[i].filePath), QByteArray("new ") + names[i]));
  }
  QString error;
  EXPECT_FALSE(FilePlacement::PlaceAll(records, &error));
  // The whole tree is compared, so a leftover file would show up as an extra key. The "c.dll/"
  // entry shows that the folder is still a folder.
  const QMap<QString, QByteArray> expected = {
      {"a.dll", "old a"}, {"c.dll/", ""}, {"c.dll/inside.txt", "keeps c a folder"}};
  EXPECT_EQ(test::Snapshot(root), expected) << "a.dll restored, b.dat gone, no Temp or Old file left";
}

TEST(UpdaterPlacement, AllReplacedOrNone) {
  QTemporaryDir install;
  const QString root = install.path();
  ASSERT_TRUE(WriteBytes(root + "/a.dll", "old a"));
  QList<FileStat> records = Records(2);
  records[0].filePath = root + "/a.dll";
  records[1].filePath = root + "/bin/b.dat";
  ASSERT_TRUE(WriteBytes(FilePlacement::TempPath(records[0].filePath), "new a"));
  ASSERT_TRUE(WriteBytes(FilePlacement::TempPath(records[1].filePath), "new b"));
  ASSERT_TRUE(FilePlacement::PlaceAll(records, nullptr));
  const QMap<QString, QByteArray> expected = {{"a.dll", "new a"}, {"bin/", ""}, {"bin/b.dat", "new b"}};
  // Equality also proves that no Temp or Old file remains after a success.
  EXPECT_EQ(test::Snapshot(root), expected);
}

}  // namespace
}  // namespace update
