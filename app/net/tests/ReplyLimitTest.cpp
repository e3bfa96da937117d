// What the program reads from the network is bounded: JSON replies of the
// case server and the AI service stop at 8 MiB, whatever way they come.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CaseServerFixture.h"
#include "IniSetting.h"
#include "net/NetworkRequest.h"
#include "net/NetworkRequestFrame.h"
#include "net/NetworkSettings.h"
#include "net/ObjectStoreClient.h"
#include "net/RequestFormData.h"

namespace {

// Checks that the network clients stop at a reply limit of 8 MiB. One scripted server gives
// oversized answers to the request front, the AI service's JSON and multipart clients, and the
// object store client, and each has to report a failure without handing over part of the body. A
// reply of exactly the limit must still pass through the request front. This size is one MiB past
// the limit: 9 * 1024 * 1024 = 9437184 bytes.
constexpr int kOver = 9 * 1024 * 1024;
// Exactly the limit, 8388608 bytes, which is still accepted: the boundary itself belongs to the
// allowed range.
constexpr int kCap = 8 * 1024 * 1024;

// Every reply is valid JSON padded with spaces, so only its size refuses it.
const QByteArray kScript = QString(R"({"rules": [
  {"path": "/big/length", "body": {"code": 0, "data": "x"}, "padToBytes": %1},
  {"path": "/big/chunked", "body": {"code": 0, "data": "x"}, "padToBytes": %1, "chunked": true},
  {"path": "/big/cap", "body": {"code": 0, "data": "x"}, "padToBytes": %2},
  {"method": "*", "path": "/api/v1/align/*", "body": {"code": 0}, "padToBytes": %1},
  {"method": "POST", "path": "/objects/upload", "body": {"key": "k"}, "padToBytes": %1}
]})")
                               .arg(kOver)
                               .arg(kCap)
                               .toUtf8();

// One server process serves the whole suite; the settings are pointed at it again before each
// test, since they are stored outside the fixture.
class ReplyLimitTest : public CaseServerSuite<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    StartForSuite([](CaseServerProcess& server) { return server.StartScripted(kScript); });
  }
  void SetUp() override { PointSettingsAtServer(); }
};

TEST_F(ReplyLimitTest, TheRequestFrontRefusesAReplyPastEightMebibytes) {
  struct Row {
    const char* path;
    bool accepted;
  };
  // The first two rows are the same size but sent in different ways. A chunked reply announces no
  // total length, so the client has to count the bytes as they arrive and cannot rely on a header.
  const Row rows[] = {{"big/length", false}, {"big/chunked", false}, {"big/cap", true}};
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(front->Request(row.path, REQUEST_GET), row.accepted);
    if (row.accepted) {
      EXPECT_EQ(front->GetReplyData().size(), kCap);
      continue;
    }
    EXPECT_EQ(front->GetResultFlag(), REQUEST_RESULT_NO_REPLY);
    EXPECT_TRUE(front->GetReplyData().isEmpty());
    EXPECT_EQ(front->GetErrorMessage(), "The server's reply is larger than 8 MiB");
  }
}

TEST_F(ReplyLimitTest, TheAsynchronousClientsGiveNothingOfAnOversizedReply) {
  // The AI service's JSON client.
  QSettings(IniSetting::GetConfigFilePath(), QSettings::IniFormat)
      .setValue(NetworkSettings::kAiServiceUrlKey, QString("127.0.0.1:%1").arg(Server().Port()));
  // Both callbacks write to these locals, so the test must stay in this scope until one of them
  // has run.
  QList<int> failures;
  int successes = 0;
  NetworkRequest::GetInstance()->SendJson(
      "keypoint", REQUEST_POST, "{}", [&](const QByteArray&) { ++successes; },
      [&](NetworkRequestErrorType type, const QByteArray& body) {
        EXPECT_TRUE(body.isEmpty());
        failures << type;
      });
  // Waiting runs the event loop, which the asynchronous reply needs in order to arrive. The wait
  // ends at the first callback of either kind.
  ASSERT_TRUE(QTest::qWaitFor([&] { return successes + failures.size() > 0; }, 30000));
  EXPECT_EQ(successes, 0);
  // Comparing the whole list also checks that the failure was reported once.
  EXPECT_EQ(failures, QList<int>{NETWORK_REQUEST_ERROR});

  // Its multipart upload.
  QTemporaryDir dir;
  QFile teeth(dir.filePath("teeth.zip"));
  ASSERT_TRUE(teeth.open(QIODevice::WriteOnly));
  teeth.write("zip bytes");
  // Closing flushes the bytes to disk, so the uploads below, which open the file by name, find its
  // content.
  teeth.close();
  RequestFormData form;
  // The spy is connected before the post starts, so a signal sent early would still be recorded.
  QSignalSpy finished(&form, &RequestFormData::requsetFinish);
  ASSERT_TRUE(form.PostFile("add", teeth.fileName(), {{"caseNo", "A1"}}));
  ASSERT_TRUE(finished.wait(30000));
  // The finish signal comes for a refused reply too; its empty first argument is what tells the
  // failure.
  EXPECT_TRUE(finished[0][0].toByteArray().isEmpty());
  QSettings(IniSetting::GetConfigFilePath(), QSettings::IniFormat).remove(NetworkSettings::kAiServiceUrlKey);

  // The object store's answer to a put.
  ObjectStoreClient store;
  // The answer does contain a key, "k", so an empty key in the result shows that nothing was read
  // from the oversized reply.
  const ObjectStoreClient::PutResult put = store.Put("token", "k", teeth.fileName());
  EXPECT_EQ(put.code, -1);
  EXPECT_TRUE(put.key.isEmpty());
  EXPECT_FALSE(put.message.isEmpty());
}

}  // namespace
