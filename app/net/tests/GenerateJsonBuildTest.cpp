// Request bodies: exact bytes.
#include <gtest/gtest.h>

#include "CaseServerFixture.h"
#include "net/GenerateJson.h"

namespace {

// Compares the JSON bodies that GenerateJson builds with literal text byte for byte, so a change
// in key order, number form or date format fails here. Expected objects have their keys in
// alphabetical order, whatever order the input came in. The plan tests feed uploaded files, plans,
// file entries and gum entries into one call and check how they are joined by name. The log test
// instead looks at what the builders leave in the log. This helper and the next fix the time in
// UTC, which gives the trailing Z in the expected text.
QDateTime At(int h, int m, int s) { return QDateTime(QDate(2026, 1, 2), QTime(h, m, s), Qt::UTC); }

// The update time is the same for every file, so any body that writes it shows
// "2026-01-02T03:04:05Z". The QiNiu URL stays unset; a test that needs it sets it afterwards.
FileStat Uploaded(const QString& name, int type, const QString& url) {
  FileStat file;
  file.fileName = name;
  file.fileType = type;
  file.fileUrl = url;
  file.updateTime = At(3, 4, 5);
  return file;
}

TEST(GenerateJsonBuild, LoginBody) {
  EXPECT_EQ(GenerateJson::BuildLoginJson("doctor", "p@ss", true),
            R"({"account":"doctor","password":"p@ss","remLogin":true})");
  EXPECT_EQ(GenerateJson::BuildLoginJson("", "", false), R"({"account":"","password":"","remLogin":false})");
  // QString() is null while "" is empty but not null. A null account or password yields no body at
  // all, whereas the empty strings above still yield a complete object.
  EXPECT_TRUE(GenerateJson::BuildLoginJson(QString(), "p", true).isEmpty());
  EXPECT_TRUE(GenerateJson::BuildLoginJson("a", QString(), true).isEmpty());
}

TEST(GenerateJsonBuild, PasswordAndUserNameBodies) {
  UserInfo user;
  user.id = 7;
  // The arguments are new password first, then old. The new one is written twice, as newPassword
  // and rePassword.
  EXPECT_EQ(GenerateJson::BuildPasswordJson(user, "new-1", "old-1"),
            R"({"id":7,"newPassword":"new-1","password":"old-1","rePassword":"new-1"})");
  EXPECT_EQ(GenerateJson::BuildUserNameJson(user, QString::fromUtf8("王医生")),
            QString::fromUtf8(R"({"id":7,"userName":"王医生"})").toUtf8());
  EXPECT_EQ(GenerateJson::BuildAuditJson("1001", 1, "ok"), R"({"caseId":"1001","isAudit":1,"reason":"ok"})");
}

TEST(GenerateJsonBuild, SecretBodiesNeverReachTheLog) {
  // The capture has to exist before the builders run, or their log lines would be missed and the
  // checks for absent text would prove nothing.
  LogCapture log;
  UserInfo user;
  user.id = 7;
  GenerateJson::BuildLoginJson("doctor", "pw-login-5521", false);
  GenerateJson::BuildPasswordJson(user, "pw-new-5522", "pw-old-5523");
  QVariantMap reset{{"telephone", "13800000000"},
                    {"checkCode", "code-5524"},
                    {"password", "pw-reset-5525"},
                    {"rePassword", "pw-reset-5525"}};
  // Unlike the two builders above, this one takes free key and value pairs, so secrecy depends on
  // the key: checkCode, password and rePassword must stay out of the log while telephone may
  // appear.
  GenerateJson::MapToJson(reset);
  const QString text = log.Text();
  for (const char* secret : {"pw-login-5521", "pw-new-5522", "pw-old-5523", "code-5524", "pw-reset-5525"})
    EXPECT_FALSE(text.contains(secret)) << secret;
  EXPECT_TRUE(text.contains("13800000000"));  // the rest of the map body is logged
}

TEST(GenerateJsonBuild, MapBodyKeyOrderAndTypes) {
  // QVariantMap sorts by key, so checkCode comes out ahead of telephone although it is given
  // second.
  EXPECT_EQ(GenerateJson::MapToJson({{"telephone", "1"}, {"checkCode", "2"}}), R"({"checkCode":"2","telephone":"1"})");
  // Numbers and booleans keep their JSON type: recNum is 3 and not "3", isPass is true and not
  // "true".
  EXPECT_EQ(GenerateJson::MapToJson(
                {{"caseId", "1001"}, {"recNum", 3}, {"seqNum", 1}, {"isPass", true}, {"message", "fine"}}),
            R"({"caseId":"1001","isPass":true,"message":"fine","recNum":3,"seqNum":1})");
}

TEST(GenerateJsonBuild, SaveFilesBody) {
  FileStat file = Uploaded("upper_commit_A.rtp", 13, "/1001/upper_commit_A.rtp-13-u1");
  // The body spells this key fileUrlQiNi, one letter shorter than the field name, and the expected
  // text holds it to that spelling.
  file.fileUrlQiNiu = "https://files.example/1001/upper_commit_A.rtp";
  EXPECT_EQ(
      GenerateJson::BuildSaveCaseFilesJson("1001", file),
      R"({"caseId":"1001","cmFileInfoAddVoList":[{"fileKeyId":13,"fileName":"upper_commit_A.rtp",)"
      R"("fileUrl":"/1001/upper_commit_A.rtp-13-u1","fileUrlQiNi":"https://files.example/1001/upper_commit_A.rtp"}],)"
      R"("updateTime":"2026-01-02T03:04:05Z"})");
}

TEST(GenerateJsonBuild, CreatePlanBody) {
  const QList<FileStat> uploaded = {
      Uploaded("upper_commit_A.rtp", 13, "/1001/upper_commit_A.rtp-13-u1"),
      Uploaded("lower_commit_A.rtp", 14, "/1001/lower_commit_A.rtp-14-u2"),
      Uploaded("fileList.json", 30, "/1001/fileList.json-30-u3"),
      Uploaded("lower_gum_3.ctm", 20, "/1001/lower_gum_3.ctm-20-u4"),
  };
  SubmitSchemeInfo plan;
  plan.message = "m";
  plan.tpMemo = "t";
  plan.schemeName = "A";
  plan.upperStepCount = 12;
  plan.lowerStepCount = 10;
  plan.seqNum = 1;
  plan.upperFileName = "upper_commit_A.rtp";
  plan.lowerFileName = "lower_commit_A.rtp";
  // The list is joined with commas into "3,5,9" for the upper file. The lower file has no steps
  // set and gets an empty string, while the fileList.json element has no such key.
  plan.upperAttachSteps = {3, 5, 9};
  const QList<SchemeFileEntry> files = {
      {"D:/plan/upper_commit_A.rtp", "D:/commit/upper_commit_A.rtp", "A"},
      {"D:/plan/lower_commit_A.rtp", "D:/commit/lower_commit_A.rtp", "A"},
      {"D:/plan/upper_commit_A.rtp", "D:/commit/upper_commit_A.rtp", "B"},  // another plan
      {"D:/plan/none.rtp", "D:/commit/none.rtp", "A"},                      // not uploaded
  };
  // The gum entry finds its URL through the uploaded lower_gum_3.ctm. Its step 3 becomes
  // stepIndex, it lands under lowerGums, and tpFileName names the plan's lower file.
  const QList<SchemeGumEntry> gums = {{"D:/gum/lower_gum_3.ctm", "D:/commit/lower_gum_3.ctm", "1001", "A", 3}};
  const int process = 2;
  const bool doctor = false;
  // The entry for plan B and the one that was not uploaded leave no trace in the body.
  // fileList.json has no entry of its own, yet it is added to the plan's files with stepNum 0.
  EXPECT_EQ(GenerateJson::BuildCreateSchemeJson(uploaded, {plan}, files, gums, "1001", process, doctor),
            R"({"caseId":"1001","cmSchemeListVoList":[{"cmSchemeCtmVoList":[{"caseId":"1001","fileType":20,)"
            R"("gumInfo":{"lowerGums":[{"fileUrl":"/1001/lower_gum_3.ctm-20-u4","stepIndex":3}]},"schemeId":0,)"
            R"("tpFileName":"lower_commit_A.rtp"}],"cmSchemeFileVoList":[{"fileName":"upper_commit_A.rtp",)"
            R"("fileType":13,"fileUrl":"/1001/upper_commit_A.rtp-13-u1","installAttachSteps":"3,5,9","stepNum":12,)"
            R"("updateTime":"2026-01-02T03:04:05Z"},{"fileName":"lower_commit_A.rtp","fileType":14,)"
            R"("fileUrl":"/1001/lower_commit_A.rtp-14-u2","installAttachSteps":"","stepNum":10,)"
            R"("updateTime":"2026-01-02T03:04:05Z"},{"fileName":"fileList.json","fileType":30,)"
            R"("fileUrl":"/1001/fileList.json-30-u3","stepNum":0,"updateTime":"2026-01-02T03:04:05Z"}],)"
            R"("message":"m","schemeName":"A","seqNum":1,"tpMemo":"t"}],"isDoctorScheme":false,"process":2})");
}

TEST(GenerateJsonBuild, CreatePlanTakesTheFirstUploadedMatch) {
  // Both names occur in the entry's path; upload order decides.
  const QList<FileStat> uploaded = {Uploaded("a.ms", 15, "/k/a.ms-15-1"),
                                    Uploaded("upper_a.ms", 17, "/k/upper_a.ms-17-2")};
  SubmitSchemeInfo plan;
  plan.schemeName = "A";
  plan.upperStepCount = 4;
  const int process = 1;
  const bool doctor = true;
  // "a.ms" is part of "D:/commit/upper_a.ms" as well, and it was uploaded first, so the body
  // carries a.ms with type 15 and not upper_a.ms with type 17.
  const QByteArray body = GenerateJson::BuildCreateSchemeJson(uploaded, {plan}, {{"", "D:/commit/upper_a.ms", "A"}}, {},
                                                              "9", process, doctor);
  EXPECT_EQ(
      body,
      R"({"caseId":"9","cmSchemeListVoList":[{"cmSchemeCtmVoList":[],"cmSchemeFileVoList":[)"
      R"({"fileName":"a.ms","fileType":15,"fileUrl":"/k/a.ms-15-1","stepNum":4,"updateTime":"2026-01-02T03:04:05Z"}],)"
      R"("message":"","schemeName":"A","seqNum":0,"tpMemo":""}],"isDoctorScheme":true,"process":1})");
}

}  // namespace
