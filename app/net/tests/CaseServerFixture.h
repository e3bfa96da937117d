#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "tests/support/TestChildProcess.h"

// The local case server (molvra-caseserver) for tests: started on a free
// loopback port with a script or a store folder, the program's settings
// pointed at it, stopped when the object goes, and ended with the test
// process however that ends.
//
//   CaseServerProcess server;
//   ASSERT_TRUE(server.StartScripted(R"({"rules":[...]})"));
//   server.PointSettingsAtServer();
//   NetworkRequestFrame::GetInstance()->Request("case/x", REQUEST_GET);
//   server.RequestLog();  // one JSON object per request, no secrets
class CaseServerProcess {
 public:
  struct Tls {
    QString certFile;
    QString keyFile;
  };

  CaseServerProcess();
  ~CaseServerProcess();

  // Script: {"token": "...", "rules": [...]} (see tools/caseserver/CaseServer.h).
  bool StartScripted(const QByteArray& script, const Tls& tls = Tls());
  bool StartStore(const QString& storeDir, const QByteArray& script = QByteArray(), const Tls& tls = Tls());
  bool StartDemo();
  void Stop();
  // Replaces the script of a server started with one; the server answers
  // by the new rules from its next request on (their uses counted anew).
  bool SetScript(const QByteArray& script);
  // Options given to every later start, such as {"--url-ttl", "1"}.
  void SetExtraArguments(const QStringList& arguments) { extraArguments_ = arguments; }

  int Port() const { return port_; }
  // The running server's process id, or -1.
  qint64 ProcessId() const { return process_ ? process_->processId() : -1; }
  // The web pages' listener (always started), or -1.
  int PagesPort() const { return pagesPort_; }
  QString BaseUrl() const;
  // Setting/serverAddr = 127.0.0.1, Setting/port = Port() and
  // Setting/pagesPort = PagesPort().
  void PointSettingsAtServer() const;

  QList<QJsonObject> RequestLog() const;
  // The lines "<telephone> <code>" of the check codes the server "sent".
  QByteArray SmsOutbox() const;
  // What the server wrote to its standard output and error so far.
  QByteArray Output();
  QString LastError() const { return error_; }

  static QString ProgramPath();

 private:
  bool Launch(QStringList arguments, const Tls& tls);

  QTemporaryDir dir_;
  std::unique_ptr<TestChildProcess> process_;
  QByteArray output_;
  QStringList extraArguments_;
  int port_ = -1;
  int pagesPort_ = -1;
  bool https_ = false;
  QString error_;
};

// One plain HTTP exchange past the request front (no token, no policy), for
// what the program itself never sends.
struct HttpReply {
  int status = 0;  // 0: no HTTP reply at all
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;
};
HttpReply HttpExchange(const QByteArray& method, const QUrl& url, const QByteArray& body = QByteArray(),
                       const QByteArray& contentType = QByteArray());
// The object-storage form upload: fields "token", "key" and "file".
HttpReply UploadObject(const QString& baseUrl, const QString& token, const QString& key, const QByteArray& bytes);

// A store folder for StartStore with one user (account "sync", password
// "sync-pw") and the given cases, none of them with files yet.
bool WriteSyncStore(const QString& folder, const QStringList& caseIds);
// Logs in to such a store through the request front and keeps the login
// token there; returns it (empty on failure).
QString LoginToSyncStore();

// A test CA and a server certificate for 127.0.0.1 signed by it, made with the
// openssl command in `folder`: ca.pem, server.pem, server.key.
bool MakeTestCertificates(const QString& folder, QString* error);

// Collects the program's Qt log lines and standard output while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  QString Text() const;
  bool Contains(const QString& text) const { return Text().contains(text); }

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// One case server for a whole test suite: the suite's SetUpTestSuite calls
// StartScriptedForSuite or StartForSuite, its tests call
// PointSettingsAtServer (usually in SetUp), and the server stops after the
// suite's last test.
template <typename Base>
class CaseServerSuite : public Base {
 protected:
  // start(server) starts the suite's server in whatever mode the suite needs.
  template <typename Start>
  static void StartForSuite(Start start) {
    server_ = std::make_unique<CaseServerProcess>();
    ASSERT_TRUE(start(*server_)) << server_->LastError().toStdString();
  }
  static void StartScriptedForSuite(const QByteArray& script) {
    StartForSuite([&](CaseServerProcess& server) { return server.StartScripted(script); });
  }
  static void TearDownTestSuite() { server_.reset(); }
  static void PointSettingsAtServer() {
    ASSERT_NE(server_, nullptr);
    server_->PointSettingsAtServer();
  }
  static CaseServerProcess& Server() { return *server_; }

 private:
  static inline std::unique_ptr<CaseServerProcess> server_;
};
