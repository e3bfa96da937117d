// HTTPS to the local case server: a certificate the client is not told to
// trust is refused; one signed by the CA named in Setting/caFile is accepted.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "CaseServerFixture.h"
#include "IniSetting.h"
#include "net/NetworkRequestFrame.h"
#include "net/NetworkSettings.h"

namespace {

// The certificates and the server are made once for the whole suite, while the CA file and the
// timeout are set per test and undone in TearDown().
class TlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder comes first because the server is started with the certificate and key written
    // into it.
    dir_ = new QTemporaryDir;
    QString error;
    ASSERT_TRUE(MakeTestCertificates(dir_->path(), &error)) << error.toStdString();
    server_ = new CaseServerProcess;
    ASSERT_TRUE(server_->StartScripted(R"({"rules":[{"path":"/t/ok","body":{"code":0,"data":"tls"}}]})",
                                       {dir_->filePath("server.pem"), dir_->filePath("server.key")}))
        << server_->LastError().toStdString();
  }
  static void TearDownTestSuite() {
    // The server goes before the folder, whose destructor removes the files the server was started
    // with.
    delete server_;
    delete dir_;
  }
  void SetUp() override {
    server_->PointSettingsAtServer();
    NetworkRequestFrame::SetRequestTimeoutMs(5000);
  }
  void TearDown() override {
    SetCaFile(QString());
    // The timeout is static and would carry over into other tests.
    NetworkRequestFrame::SetRequestTimeoutMs(60000);
  }
  static void SetCaFile(const QString& path) {
    // The local QSettings writes its value out when it is destroyed, so the file is up to date
    // once this returns.
    QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
    settings.setValue(NetworkSettings::kCaFileKey, path);
  }

  static QTemporaryDir* dir_;
  static CaseServerProcess* server_;
  NetworkRequestFrame* front_ = NetworkRequestFrame::GetInstance();
};

QTemporaryDir* TlsTest::dir_ = nullptr;
CaseServerProcess* TlsTest::server_ = nullptr;

// Both ways of fetching must fail, and the failure shows as "no reply", not as a server error.
TEST_F(TlsTest, UntrustedCertificateIsRefused) {
  EXPECT_FALSE(front_->Request("t/ok", REQUEST_GET, QByteArray(), true));
  EXPECT_EQ(front_->GetResultFlag(), REQUEST_RESULT_NO_REPLY);
  EXPECT_TRUE(front_->GetUrlContent(server_->BaseUrl() + "/t/ok").isEmpty());
  // The server's own certificate is no CA.
  SetCaFile(dir_->filePath("server.pem"));
  EXPECT_FALSE(front_->Request("t/ok", REQUEST_GET, QByteArray(), true));
}

TEST_F(TlsTest, CertificateOfTheConfiguredCaIsAccepted) {
  SetCaFile(dir_->filePath("ca.pem"));
  ASSERT_TRUE(front_->Request("t/ok", REQUEST_GET, QByteArray(), true));
  EXPECT_EQ(front_->GetReplyData(), R"({"code":0,"data":"tls"})");
  EXPECT_EQ(front_->GetUrlContent(server_->BaseUrl() + "/t/ok"), R"({"code":0,"data":"tls"})");
}

}  // namespace
