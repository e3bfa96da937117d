// Reply parsers: defaults for whatever is missing or of the wrong type.
#include <gtest/gtest.h>

#include <QJsonValue>

#include "net/GenerateJson.h"

namespace {

// Feeds literal replies to the GenerateJson parsers and checks the structs and values that come
// out. The parsers take bytes and need no server, so no state passes from one test to the next.
// Most of the rows hold damaged input: a missing key, a string where a number belongs, or an array
// element that is no object. The parsers differ in how they treat such input, for example in
// whether a bad element keeps its row, and the tests fix that choice for each of them.
TEST(GenerateJsonParse, Token) {
  EXPECT_EQ(GenerateJson::ParseToken(R"({"code":0,"data":{"token":"abc"}})"), "abc");
  // The bodies cover a token of the wrong type, no data, text that is not JSON, empty input, an
  // array at the top and data that is a string. The result must be null, which is stricter than
  // empty.
  for (const char* body : {R"({"code":0,"data":{"token":123}})", R"({"code":0})", "not json", "",
                           R"([{"data":{"token":"abc"}}])", R"({"data":"abc"})"}) {
    SCOPED_TRACE(body);
    EXPECT_TRUE(GenerateJson::ParseToken(body).isNull());
  }
}

TEST(GenerateJsonParse, UserInfoKeepsNoPassword) {
  const UserInfo user = GenerateJson::ParseUserInfo(
      R"({"code":0,"data":{"id":12,"userName":"Dr. Chen","position":"5d1e","password":"hash-xyz",)"
      R"("wxCode":"w","telephone":"138","userIcon":"/i.png","account":"chen","assortDeptId":"3"}})");
  EXPECT_EQ(user.id, 12);
  EXPECT_EQ(user.userName, "Dr. Chen");
  EXPECT_EQ(user.position, "5d1e");
  // The reply does carry a password value; the parser must leave the field empty so that it does
  // not travel on with the user record.
  EXPECT_TRUE(user.password.isEmpty());
  EXPECT_EQ(user.telephone, "138");
  EXPECT_EQ(user.account, "chen");
  EXPECT_EQ(user.assortDeptId, 0);  // a string is no number
}

TEST(GenerateJsonParse, PatientGenderAndAge) {
  const struct {
    const char* body;
    const char* gender;
    int age;
  } rows[] = {
      {R"({"data":{"gender":2,"age":30.9}})", "男", 30},
      {R"({"data":{"gender":1,"age":5}})", "男", 5},
      {R"({"data":{"gender":0}})", "女", 0},
      {R"({"data":{"gender":"1"}})", "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.body);
    const CaseDetail detail = GenerateJson::ParsePatientInfo(row.body);
    EXPECT_EQ(detail.gender, QString::fromUtf8(row.gender));
    EXPECT_EQ(detail.age, row.age);
  }
}

TEST(GenerateJsonParse, PatientNameShortForms) {
  const struct {
    const char* py;
    const char* shortForm;
  } rows[] = {{"li wei;LWE", "LWE"}, {"li wei;LW", "LW_"},  {"zhao;ZHAO", "ZHA"},
              {"x;", "_"},           {"no separator", "_"}, {"a;BC;D", "BC_"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.py);
    int page = 9, pages = 9, total = 9;
    const QByteArray body = QByteArray(R"({"data":{"list":[{"patientNamePy":")") + row.py + "\"}]}}";
    const auto list = GenerateJson::ParseCaseList(body, page, pages, total);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].patientNamePy, row.shortForm);
  }
}

TEST(GenerateJsonParse, CaseList) {
  // The three numbers are passed by reference and start at distinct values, which shows what the
  // parser writes. This reply holds only total, so total goes from 6 to 0 while page and pages
  // keep 4 and 5.
  int page = 4, pages = 5, total = 6;
  EXPECT_TRUE(GenerateJson::ParseCaseList(R"({"data":{"list":[],"total":0}})", page, pages, total).isEmpty());
  EXPECT_EQ(total, 0);
  EXPECT_EQ(page, 4);
  EXPECT_EQ(pages, 5);

  const auto list = GenerateJson::ParseCaseList(
      R"({"data":{"total":2,"pageNum":1,"pages":1,"list":[)"
      R"({"caseId":"1001","caseStatus":15,"upperTotalStep":18,"createTime":"2026-11-02T09:30:00",)"
      R"("designCenterName":"C","initCaseCategories":2,"patientNamePy":"a;ABC"},)"
      R"({"caseId":"1002","caseStatus":"3","createTime":"yesterday"},7]}})",
      page, pages, total);
  ASSERT_EQ(list.size(), 3);  // a non-object element still gives a row
  EXPECT_EQ(list[0].caseId, "1001");
  EXPECT_EQ(list[0].caseStatus, 15);
  EXPECT_EQ(list[0].upperTotalStep, 18);
  // The text has no zone suffix, so it is read as local time; the expected value is built without
  // Qt::UTC for the same reason.
  EXPECT_EQ(list[0].createTime, QDateTime(QDate(2026, 11, 2), QTime(9, 30)));
  EXPECT_EQ(list[0].designCenterName, "C");
  EXPECT_EQ(list[0].initCaseCategories, 2);
  EXPECT_EQ(list[1].caseStatus, 0);  // string status
  // "yesterday" does not parse as a date, and the row survives with an invalid time.
  EXPECT_FALSE(list[1].createTime.isValid());
  EXPECT_TRUE(list[2].caseId.isEmpty());
  EXPECT_EQ(total, 2);
  EXPECT_EQ(page, 1);
}

TEST(GenerateJsonParse, RelatedCasesReadNoListExtras) {
  // The same keys that ParseCaseList fills are present here, and this parser must leave them at
  // their defaults while still reading refetchCount.
  const auto list = GenerateJson::ParseRefetchCaseList(
      R"({"data":{"list":[{"caseId":"1","designCenterName":"C","initCaseCategories":2,"patientNamePy":"a;ABC","refetchCount":2}]}})");
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].refetchCount, 2);
  EXPECT_TRUE(list[0].designCenterName.isEmpty());
  EXPECT_EQ(list[0].initCaseCategories, 0);
  EXPECT_TRUE(list[0].patientNamePy.isEmpty());
}

TEST(GenerateJsonParse, CaseMarkup) {
  EXPECT_EQ(GenerateJson::ParseCaseMarkup(R"({"data":{"patientNamePy":"li;LWE","refetchCount":2}})").patientNamePy,
            "LWE");
  EXPECT_EQ(GenerateJson::ParseCaseMarkup(R"({"data":{"patientNamePy":"li;LWE","refetchCount":2}})").refetchCount, 2);
  // Exactly one semicolon is required here. "a;b;c" and "LWE" both give an empty name, whereas the
  // case list takes the second part of "a;BC;D" and gives "_" when there is no separator.
  EXPECT_TRUE(GenerateJson::ParseCaseMarkup(R"({"data":{"patientNamePy":"a;b;c"}})").patientNamePy.isEmpty());
  EXPECT_TRUE(GenerateJson::ParseCaseMarkup(R"({"data":{"patientNamePy":"LWE"}})").patientNamePy.isEmpty());
}

TEST(GenerateJsonParse, SchemeDetail) {
  const auto records = GenerateJson::ParseSchemeDetail(
      R"({"data":[{"recNum":3,"createTime":"2026-10-20T10:00:00Z","cmSchemeInfoShowVoList":[)"
      R"({"seqNum":1,"schemeName":"A","isPass":true,"status":2,"description":"d",)"
      R"("cmSchemeInfoFileVoList":[{"fileType":13,"fileName":"u1.rtp"},{"fileType":14,"fileName":"l.rtp"},)"
      R"({"fileType":13,"fileName":"u2.rtp"},{"fileType":"13","fileName":"u3.rtp"},5]},)"
      R"({"isPass":null},{"isPass":false},{"isPass":"1"},{"isPass":2},{}]}]})");
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records[0].recNum, 3);
  // This time ends in Z, so it must come out as UTC.
  EXPECT_EQ(records[0].createTime, QDateTime(QDate(2026, 10, 20), QTime(10, 0), Qt::UTC));
  ASSERT_EQ(records[0].schemes.size(), 6);
  const SchemeInfo& a = records[0].schemes[0];
  EXPECT_EQ(a.schemeName, "A");
  // Type 13 fills the upper name and type 14 the lower one. u2.rtp replaces u1.rtp, but u3.rtp
  // does not count because its type is the string "13", and the bare 5 is skipped.
  EXPECT_EQ(a.upperFileName, "u2.rtp");  // a later entry of the type wins
  EXPECT_EQ(a.lowerFileName, "l.rtp");
  EXPECT_EQ(a.status, 2);
  // In order: true gives 1, null gives -1, false gives 0, the string "1" gives -1, the number 2
  // stays 2, and a missing key gives 0. Null and missing are therefore different answers.
  const int isPass[] = {1, -1, 0, -1, 2, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(records[0].schemes[i].isPass, isPass[i]) << i;
}

// "x" and 4 are dropped without leaving a row, unlike in the case list and the remote file list,
// where a non-object element gives a default row.
TEST(GenerateJsonParse, SchemeListTakesObjectsOnly) {
  const auto list = GenerateJson::ParseSchemeList(
      R"({"data":[{"schemeName":"A","recNum":1,"seqNum":2,"approveStatus":1,"caseCategories":3},"x",4]})");
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].seqNum, 2);
  EXPECT_EQ(list[0].caseCategories, 3);
}

TEST(GenerateJsonParse, AuditProcess) {
  const auto list = GenerateJson::ParseAuditProcess(
      QString::fromUtf8(R"({"data":[{"seqNum":1,"auditProcess":"专家审核","auditProcessEn":"expert audit"}]})")
          .toUtf8());
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].auditProcess, QString::fromUtf8("专家审核"));
  EXPECT_EQ(list[0].auditProcessEn, "expert audit");
}

TEST(GenerateJsonParse, RemoteFileList) {
  const auto files = GenerateJson::ParseRemoteFileList(
      R"({"data":[{"fileName":"s0.stl","fileUrl":"1001/s0.stl","updateTime":"2026-11-02T09:40:00Z",)"
      R"("fileKeyId":1,"fileUrlQiNiu":"https://x/a+b.stl"},"junk"]})");
  ASSERT_EQ(files.size(), 2);
  // The server's fileName goes into webName; fileName itself stays empty after parsing.
  EXPECT_EQ(files[0].webName, "s0.stl");
  EXPECT_TRUE(files[0].fileName.isEmpty());
  EXPECT_EQ(files[0].fileUrl, "1001/s0.stl");
  EXPECT_EQ(files[0].fileType, 1);
  // A plus sign in the QiNiu URL is turned into a space, so a+b.stl is read as "a b.stl".
  EXPECT_EQ(files[0].fileUrlQiNiu, "https://x/a b.stl");
  EXPECT_TRUE(files[0].updateTime.isValid());
  EXPECT_TRUE(files[1].webName.isEmpty());
}

TEST(GenerateJsonParse, SoftVersion) {
  int flag = 0;
  EXPECT_EQ(GenerateJson::ParseSoftVersion(R"({"data":{"softVersion":"1.2","updateFlag":1}})", flag), "1.2");
  EXPECT_EQ(flag, 1);
  // The flag is an output argument. An updateFlag given as the string "1" must not set it, and
  // without softVersion the returned text is null.
  flag = 0;
  EXPECT_TRUE(GenerateJson::ParseSoftVersion(R"({"data":{"updateFlag":"1"}})", flag).isNull());
  EXPECT_EQ(flag, 0);
}

TEST(GenerateJsonParse, DataValues) {
  EXPECT_EQ(GenerateJson::ParseDataVariant(R"({"data":"s"})"), QVariant(QString("s")));
  EXPECT_EQ(GenerateJson::ParseDataVariant(R"({"data":24})"), QVariant(24));
  EXPECT_EQ(GenerateJson::ParseDataVariant(R"({"data":true})"), QVariant(true));
  // Null and arrays arrive as a QJsonValue inside the variant, so callers have to unwrap them,
  // while strings, numbers and booleans arrive as plain values.
  EXPECT_TRUE(GenerateJson::ParseDataVariant(R"({"data":null})").value<QJsonValue>().isNull());
  EXPECT_TRUE(GenerateJson::ParseDataVariant(R"({"data":[1]})").value<QJsonValue>().isArray());
  const QVariant missing = GenerateJson::ParseDataVariant(R"({"code":0})");
  // With no data key the variant holds a null string, which a caller can tell apart from the
  // QJsonValue given for an explicit null.
  EXPECT_EQ(missing.type(), QVariant::String);
  EXPECT_TRUE(missing.toString().isNull());

  EXPECT_TRUE(GenerateJson::ParseDataBool(R"({"code":0,"data":true})"));
  // The string "true" is not converted; only a JSON boolean can give true.
  EXPECT_FALSE(GenerateJson::ParseDataBool(R"({"code":0,"data":"true"})"));
  EXPECT_EQ(GenerateJson::ParseDataString(R"({"data":"up-token"})"), "up-token");
  EXPECT_TRUE(GenerateJson::ParseDataString(R"({"data":5})").isNull());
  const auto list = GenerateJson::ParseDataStringList(R"({"data":["newCaseBtn",3,"deleteCaseBtn"]})");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], "newCaseBtn");
  // The number 3 becomes an empty string and is not dropped, so the later names keep their
  // positions.
  EXPECT_TRUE(list[1].isEmpty());
}

}  // namespace
