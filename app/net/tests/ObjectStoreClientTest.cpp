// The object-store client: which upload URL it uses, HTTPS with the
// configured CA, and the inactivity limit of a put.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "CaseServerFixture.h"
#include "IniSetting.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/NetworkSettings.h"
#include "net/ObjectStoreClient.h"
#include "net/ServerApi.h"

namespace {

// Runs ObjectStoreClient against local servers to check where a put goes, which certificates it
// accepts and when it gives up. The client takes its URL, plain-HTTP permission and CA file from
// the ini settings, so the tests steer it by writing those keys here before each call. A null
// value removes the key, which brings back the default behaviour. Since the settings file and the
// timeout outlive a single test, the fixture clears them after each one.
void SetSetting(const char* key, const QVariant& value) {
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  if (value.isNull())
    settings.remove(key);
  else
    settings.setValue(key, value);
}

class ObjectStoreClientTest : public ::testing::Test {
 protected:
  // These keys live in a file and the timeout is static, so without this step a test would run
  // with the values left by the one before it.
  void TearDown() override {
    SetSetting(IniSetting::kUploadUrlKey, QVariant());
    SetSetting(NetworkSettings::kAllowPlainHttpKey, QVariant());
    SetSetting(NetworkSettings::kCaFileKey, QVariant());
    NetworkRequestFrame::SetContentTimeoutMs(60000);
  }
  // Uses one fixed name, so a second call within a test replaces the first file's bytes.
  QString WriteFile(const QByteArray& bytes) {
    const QString path = dir_.filePath("part.dat");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(ObjectStoreClientTest, UploadUrlFollowsTheTransportRule) {
  IniSetting::SetServerAddr("127.0.0.1");
  IniSetting::SetPort(8086);
  const struct {
    const char* setting;
    // With no setting the URL comes from the configured server. Plain HTTP passes for a loopback
    // host, or for another host when allowPlain is set. That permission does not extend to ftp,
    // and a URL with a user name and password is refused even over HTTPS.
    bool allowPlain;
    const char* url;  // empty: refused
  } rows[] = {
      {"", false, "http://127.0.0.1:8086/objects/upload"},
      {"https://store.example/up", false, "https://store.example/up"},
      {"http://store.example/up", false, ""},
      {"http://store.example/up", true, "http://store.example/up"},
      {"http://127.0.0.1:9000/up", false, "http://127.0.0.1:9000/up"},
      {"ftp://store.example/up", true, ""},
      {"https://user:pw@store.example/up", false, ""},
      {"not a url", true, ""},
  };
  for (const auto& row : rows) {
    SetSetting(IniSetting::kUploadUrlKey, row.setting);
    SetSetting(NetworkSettings::kAllowPlainHttpKey, row.allowPlain);
    const QUrl url = ObjectStoreClient::UploadUrl();
    // An invalid URL is mapped to a null string, which compares equal to the empty text of the
    // refused rows.
    EXPECT_EQ(url.isValid() ? url.toString() : QString(), row.url) << row.setting;
  }
  // A refused URL sends nothing.
  SetSetting(IniSetting::kUploadUrlKey, "http://store.example/up");
  SetSetting(NetworkSettings::kAllowPlainHttpKey, false);
  const auto result = ObjectStoreClient().Put("t", "k", WriteFile("x"));
  EXPECT_EQ(result.code, -1);
}

TEST_F(ObjectStoreClientTest, HttpsUploadNeedsTheConfiguredCa) {
  QString error;
  ASSERT_TRUE(MakeTestCertificates(dir_.path(), &error)) << error.toStdString();
  QTemporaryDir store;
  ASSERT_TRUE(WriteSyncStore(store.path(), {"T1"}));
  // Declared after the store directory, so it is destroyed first and the directory is still there
  // while the server process ends.
  CaseServerProcess server;
  ASSERT_TRUE(server.StartStore(store.path(), QByteArray(), {dir_.filePath("server.pem"), dir_.filePath("server.key")}))
      << server.LastError().toStdString();
  server.PointSettingsAtServer();
  SetSetting(NetworkSettings::kCaFileKey, dir_.filePath("ca.pem"));
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // The order matters: the login token must be set before the upload token is requested, and that
  // second token is what Put sends. The CA file is already configured because these requests use
  // HTTPS too.
  ASSERT_TRUE(front->Request(ServerApi::kLoginToken, REQUEST_POST,
                             GenerateJson::BuildLoginJson("sync", "sync-pw", false), true));
  NetworkRequestFrame::SetLoginToken(GenerateJson::ParseToken(front->GetReplyData()));
  ASSERT_TRUE(front->Request(ServerApi::kQiNiuToken, REQUEST_GET, QByteArray(), true));
  const QString token = GenerateJson::ParseDataString(front->GetReplyData());
  SetSetting(IniSetting::kUploadUrlKey, server.BaseUrl() + "/objects/upload");
  const QString file = WriteFile("over tls");

  // Same token, key and file as the put below, with only the CA setting gone, so the -1 can be
  // laid to the certificate check.
  SetSetting(NetworkSettings::kCaFileKey, QVariant());
  EXPECT_EQ(ObjectStoreClient().Put(token, "T1/a.dat-25-x", file).code, -1);
  SetSetting(NetworkSettings::kCaFileKey, dir_.filePath("ca.pem"));
  const auto stored = ObjectStoreClient().Put(token, "T1/a.dat-25-x", file);
  EXPECT_EQ(stored.code, 200);
  EXPECT_EQ(stored.key, "T1/a.dat-25-x");
  // The token binds to the folder of its first upload.
  EXPECT_EQ(ObjectStoreClient().Put(token, "T2/a.dat-25-x", file).code, 403);
}

TEST_F(ObjectStoreClientTest, APutWithoutProgressEndsAtTheInactivityLimit) {
  CaseServerProcess server;
  ASSERT_TRUE(
      server.StartScripted(R"({"rules": [{"path": "/objects/upload", "delayMs": 3000, "body": {"key": "k"}}]})"));
  server.PointSettingsAtServer();
  // The limit of 300 ms is well under the server's 3000 ms delay, so the put ends with "Time out"
  // before any answer comes.
  NetworkRequestFrame::SetContentTimeoutMs(300);
  const auto result = ObjectStoreClient().Put("t", "k", WriteFile("slow"));
  EXPECT_EQ(result.code, -1);
  EXPECT_EQ(result.message, "Time out");
}

}  // namespace
