// The pure rules of the data sync: file kinds, name patterns, object keys and
// the local paths they come back to, and the choice of files to move.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "IniSetting.h"
#include "SharedHelpers.h"
#include "net/CaseFileType.h"
#include "net/DataSync.h"
#include "net/FileCompare.h"
#include "net/SyncCommonMethod.h"
#include "net/SyncObjectKey.h"

namespace {

// Letter case counts in some places only. UPARCH.rttsd is kind 38 but UpArch.RTTSD is 0, so the
// arch name ignores case while its suffix does not; s0.stl is 1 but S0.stl and s0.STL are 0. When
// a name holds both words the suffix matters: upper_lower.rtp is 14 like Plan_lower.rtp, yet
// upper_lower.stp is 17, not the 18 of plan1_lower.stp.
TEST(CaseFileTypeTable, FileToKind) {
  const struct {
    const char* name;
    int kind;
  } rows[] = {
      {"Plan_upper.rtp", 13},
      {"Plan_lower.rtp", 14},
      {"upper_lower.rtp", 14},
      {"upper_lower.stp", 17},
      {"upper_lower.ms", 15},
      {"plan1_lower.stp", 18},
      {"plan1_lower.ms", 16},
      {"Initial_Upper_Gum.ctm", 36},
      {"initial_lower_gum.ctm", 37},
      {"upper_gum.ctm", 19},
      {"Lower_gum_02.ctm", 20},
      {"gum.ctm", 0},
      {"UPARCH.rttsd", 38},
      {"DownArch.rttsd", 39},
      {"UpArch.RTTSD", 0},
      {"other.rttsd", 0},
      {"s0.stl", 1},
      {"x0.stl", 2},
      {"ss0.stl", 23},
      {"sx0.stl", 24},
      {"S0.stl", 0},
      {"s0.STL", 0},
      {"TeethTypeData.dat", 29},
      {"teethtypedata.dat", 0},
      {"SproutHat.dat", 35},
      {"notes.dat", 0},
      {"a.json", 30},
      {"fileList.json", 30},
      {"case.rtd", 21},
      {"case.srtd", 22},
      {"noext", 0},
      {"plan.rtp", 0},
  };
  // The test creates none of these files, so the kind has to come from the name alone.
  for (const auto& row : rows)
    EXPECT_EQ(CaseFileType::GetFileTypeByName(QFileInfo(QString("/c/") + row.name)), row.kind) << row.name;
}

// This is not a plain inverse of the table above. Kinds 1, 29 and 30 have a fixed name and drop
// the one passed in, so Scan_Upper.stl becomes s0.stl; kinds 13 and 22 keep the passed name. Kinds
// 0, 3 and 40 have no name and give "Undefine".
TEST(CaseFileTypeTable, KindToName) {
  EXPECT_EQ(DataSync::GetFileNameByType(30, "whatever.json"), "fileList.json");
  EXPECT_EQ(DataSync::GetFileNameByType(3, "x"), "Undefine");
  EXPECT_EQ(DataSync::GetFileNameByType(0, "x"), "Undefine");
  EXPECT_EQ(DataSync::GetFileNameByType(13, "A-upper.rtp"), "A-upper.rtp");
  EXPECT_EQ(DataSync::GetFileNameByType(22, "c.srtd"), "c.srtd");
  EXPECT_EQ(DataSync::GetFileNameByType(29, ""), "TeethTypeData.dat");
  EXPECT_EQ(DataSync::GetFileNameByType(1, "Scan_Upper.stl"), "s0.stl");
  EXPECT_EQ(DataSync::GetFileNameByType(40, "x"), "Undefine");
}

// Indexes outside the table, such as -1 and 6, must give an empty list, not a failure. The order
// of the patterns counts too, as "*.dat" has to come last for content 3.
TEST(CaseFileTypeTable, NameFiltersOfEachContent) {
  const QStringList three = CaseFileType::NameFilters(3);
  EXPECT_EQ(three.size(), 7);
  EXPECT_EQ(three.last(), "*.dat");
  EXPECT_TRUE(CaseFileType::NameFilters(6).isEmpty());
  EXPECT_TRUE(CaseFileType::NameFilters(-1).isEmpty());
  EXPECT_EQ(CaseFileType::NameFilters(4), QStringList({"*.dat"}));
  EXPECT_FALSE(CaseFileType::NameFilters(3).contains("*.rtd"));
  EXPECT_FALSE(CaseFileType::NameFilters(3).contains("*.rttsd"));
}

// An empty value, "Default" and "/Molvra" all lead to the Molvra folder under the data folder. The
// match is exact: "default" in lower case is taken as a folder name of its own, and other paths
// are used unchanged.
TEST(SyncWorkFolder, EmptyValueFallsBackToTheDefaultFolder) {
  const QString data = GetDataFolderPath();
  const struct {
    const char* workDir;
    QString folder;
  } rows[] = {
      {"", data + "/Molvra"}, {"Default", data + "/Molvra"},          {"/Molvra", data + "/Molvra"},
      {"default", "default"}, {"E:/cases/Molvra", "E:/cases/Molvra"},
  };
  for (const auto& row : rows) {
    IniSetting::SetWorkDir(row.workDir);
    EXPECT_EQ(SyncCommonMethod::GetWorkFolderPath(), row.folder) << row.workDir;
    EXPECT_EQ(SyncCommonMethod::GetCaseFolderPath("1024"), row.folder + "/1024") << row.workDir;
  }
  // The setting outlives this test, so it is put back for whatever runs next.
  IniSetting::SetWorkDir("Default");
}

const char kUuid[] = "3fa2b6c1-0d4e-4f5a-9b8c-7d6e5f4a3b2c";

TEST(SyncObjectKeys, KeyOfALocalFile) {
  // A key is the path below the work folder, then the kind, then a fresh id: D:/cases/1024/s0.stl
  // of kind 1 starts with /1024/s0.stl-1-.
  const QString key = DataSync::MakeObjectKey("D:/cases", "D:/cases/1024/s0.stl", 1);
  EXPECT_TRUE(key.startsWith("/1024/s0.stl-1-")) << key.toStdString();
  // 36 is the length of the id: 32 hex digits and four hyphens, without braces.
  EXPECT_EQ(key.size(), QString("/1024/s0.stl-1-").size() + 36);
  EXPECT_TRUE(
      QRegularExpression("-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(key).hasMatch());
  // A made key comes back to its own file.
  EXPECT_EQ(SyncObjectKey::LocalPathByKey(DataSync::MakeObjectKey("/w", "/w/1024/a/b-c.dat", 25), 25,
                                          "AngleCalBowData.dat", "/w", "/w/1024"),
            "/w/1024/a/b-c.dat");
}

TEST(SyncObjectKeys, ServerKeysLandAtTheirOwnNamesOrAreRefused) {
  const QString work = "/work";
  const QString caseFolder = "/work/1024";
  // The %1 stays open for the kind, so u.arg(13) gives "-13-" followed by the id.
  const QString u = QString("-%1-") + kUuid;
  // The tail of kind and id is optional, and only the tail may be cut: the hyphen inside
  // plan-2_upper.rtp survives. A key is refused when it leaves the case folder, lacks the leading
  // slash, has an empty, "." or ".." segment, or holds a drive, a backslash or a control
  // character.
  const struct {
    QString key;
    int kind;
    QString name;
    QString path;  // empty: refused
  } rows[] = {
      {"/1024/UserDataInfo/Treatment/treatmentplan1_upper.rtp" + u.arg(13), 13, "treatmentplan1_upper.rtp",
       "/work/1024/UserDataInfo/Treatment/treatmentplan1_upper.rtp"},
      {"/1024/UserDataInfo/Treatment/Upper_gum_01_commit_20240301-0123456789abcdef0123456789abcdef.ctm" + u.arg(19), 19,
       "Upper_gum_01_commit_20240301-0123456789abcdef0123456789abcdef.ctm",
       "/work/1024/UserDataInfo/Treatment/Upper_gum_01_commit_20240301-0123456789abcdef0123456789abcdef.ctm"},
      {"/1024/UserDataInfo/Treatment/plan-2_upper.rtp", 13, "plan-2_upper.rtp",
       "/work/1024/UserDataInfo/Treatment/plan-2_upper.rtp"},
      {"/1024/fileList.json", 30, "fileList.json", "/work/1024/fileList.json"},
      // Kinds 1 and 2 keep their fixed names whatever the key holds.
      {"/elsewhere/Scan_Upper.stl" + u.arg(1), 1, "s0.stl", "/work/1024/s0.stl"},
      {"/1024/../1025/x.rtp" + u.arg(13), 13, "x.rtp", ""},
      {"/1024/./x.rtp", 13, "x.rtp", ""},
      {"/1024//x.rtp", 13, "x.rtp", ""},
      {"/etc/passwd", 30, "fileList.json", ""},
      {"1024/x.json", 30, "fileList.json", ""},
      {"/1024/C:/x.json", 30, "fileList.json", ""},
      {"/1024/a\\..\\x.json", 30, "fileList.json", ""},
      {"/1024/a\x01.json", 30, "fileList.json", ""},
      {"/1025/x.json", 30, "fileList.json", ""},
      {"/1024", 30, "fileList.json", ""},
      {"", 30, "fileList.json", ""},
      // Kinds named by the server need a plain name.
      {"/1024/x.rtp", 13, "", ""},
      {"/1024/x.rtp", 13, "../x.rtp", ""},
      {"/1024/x.rtp", 14, "a/x.rtp", ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(SyncObjectKey::LocalPathByKey(row.key, row.kind, row.name, work, caseFolder), row.path)
        << row.key.toStdString();
}

// Records differ in time by the minute alone, so a higher `minute` is the newer file; it must stay
// within 0 to 59 to make a valid time. The size is 0 unless given, which the download test uses to
// make the two sides differ.
FileStat Record(const QString& name, int kind, int minute, double size = 0) {
  FileStat file;
  file.fileName = name;
  file.webName = name;
  file.fileType = kind;
  file.fileSize = size;
  file.updateTime = QDateTime(QDate(2026, 7, 1), QTime(12, minute), Qt::UTC);
  file.filePath = "/w/7/" + name;
  file.fileUrl = "/7/" + name + "-" + QString::number(kind) + "-" + kUuid;
  return file;
}

QStringList Names(const QList<FileStat>& files) {
  QStringList names;
  for (const FileStat& file : files) names << file.fileName;
  return names;
}

// Mode 1 picks local files to send. newer.rtd goes because 12:30 is after the server's 12:20, and
// only.srtd because the server has none; equal.rtd and older.rtd stay behind, and notes.dat is
// left out for its kind 0.
TEST(FileCompareTable, Upload) {
  FileCompare compare;
  FileStat scan = Record("s0.stl", 1, 30);
  FileStat serverScan = Record("s0.stl", 1, 10);
  // The server knows this scan under another name. The chosen entry must carry that name, though
  // the local file is s0.stl.
  serverScan.webName = "Scan_Upper.stl";
  QList<FileStat> local = {Record("newer.rtd", 21, 30), Record("equal.rtd", 21, 20), Record("older.rtd", 21, 10), scan,
                           Record("notes.dat", 0, 30),  Record("only.srtd", 22, 30)};
  QList<FileStat> remote = {Record("newer.rtd", 21, 20), Record("equal.rtd", 21, 20), Record("older.rtd", 21, 20),
                            serverScan};
  const QList<FileStat> chosen = compare.MakeCompare(1, local, remote, "7");
  EXPECT_EQ(Names(chosen), QStringList({"newer.rtd", "Scan_Upper.stl", "only.srtd"}));
  for (const FileStat& file : chosen) {
    const QJsonObject body = QJsonDocument::fromJson(file.jsonData).object();
    EXPECT_EQ(body.value("caseId"), "7");
    EXPECT_EQ(body.value("cmFileInfoAddVoList").toArray()[0].toObject().value("fileName"), file.fileName);
  }
  // Server records matched by a chosen file are taken out of `remote`; those of files not sent
  // remain.
  EXPECT_EQ(Names(remote), QStringList({"equal.rtd", "older.rtd"}));
}

TEST(FileCompareTable, UploadOfTwoLocalFilesOfOneName) {
  FileCompare compare;
  QList<FileStat> local = {Record("TeethTypeData.dat", 29, 30), Record("TeethTypeData.dat", 29, 40)};
  // Both records share a name, so only the path can tell which one comes first in the result.
  local[1].filePath = "/w/7/sub/TeethTypeData.dat";
  QList<FileStat> remote = {Record("TeethTypeData.dat", 29, 20)};
  const QList<FileStat> chosen = compare.MakeCompare(1, local, remote, "7");
  // The first takes the server's record; the second finds none and is new.
  ASSERT_EQ(chosen.size(), 2);
  EXPECT_EQ(chosen[0].filePath, "/w/7/TeethTypeData.dat");
  EXPECT_TRUE(remote.isEmpty());
}

// Mode 2 picks server files to fetch, in the order of the remote list. equal.rtd has the same time
// on both sides but size 5 locally and 0 on the server, and is fetched; older.rtd is not, since
// the local copy of 12:30 is later than 12:20. The Undefine record is skipped for its kind 0 even
// though no local file matches it.
TEST(FileCompareTable, Download) {
  FileCompare compare;
  QList<FileStat> local = {Record("newer.rtd", 21, 10, 5), Record("equal.rtd", 21, 20, 5),
                           Record("older.rtd", 21, 30, 5), Record("first.srtd", 22, 10, 5),
                           Record("first.srtd", 22, 10, 5)};
  QList<FileStat> remote = {Record("newer.rtd", 21, 20), Record("equal.rtd", 21, 20),   Record("older.rtd", 21, 20),
                            Record("Undefine", 0, 50),   Record("missing.rtd", 21, 20), Record("first.srtd", 22, 20)};
  const QList<FileStat> chosen = compare.MakeCompare(2, local, remote, "7");
  EXPECT_EQ(Names(chosen), QStringList({"newer.rtd", "equal.rtd", "missing.rtd", "first.srtd"}));
  // Matched local records are used up; the second copy of a name stays.
  EXPECT_EQ(Names(local), QStringList({"older.rtd", "first.srtd"}));
  QList<FileStat> none;
  // Modes 0 and 3 are neither direction and choose nothing.
  EXPECT_TRUE(compare.MakeCompare(0, local, remote, "7").isEmpty());
  EXPECT_TRUE(compare.MakeCompare(3, none, remote, "7").isEmpty());
}

}  // namespace
