/*
 * Starts a case server as a child process for tests and gives the tests plain HTTP, certificate,
 * log-capture and store-folder helpers. The start methods all end in Launch, which stops any
 * earlier server, passes the options and reads the chosen ports from the server's output. After
 * that the fixture and the server share files in dir_: the script goes in, the request log and SMS
 * outbox come out. Ports are valid only between a successful start and Stop, so settings must be
 * pointed at the server again after each restart.
 */
#include "CaseServerFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>

#include <iostream>
#include <sstream>

#include "IniSetting.h"
#include "net/NetworkSettings.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"

CaseServerProcess::CaseServerProcess() = default;

// Stop runs before the members are destroyed, so the server has been killed by the time dir_
// removes the folder it writes to.
CaseServerProcess::~CaseServerProcess() { Stop(); }

QString CaseServerProcess::ProgramPath() {
  // The environment variable wins and is used as a complete path; otherwise the server is expected
  // beside the test executable.
  const QByteArray fromEnv = qgetenv("MOLVRA_CASESERVER");
  if (!fromEnv.isEmpty()) return QString::fromLocal8Bit(fromEnv);
  QString name = QStringLiteral("molvra-caseserver");
#if defined(Q_OS_WIN)
  name += QStringLiteral(".exe");
#endif
  return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

QString CaseServerProcess::BaseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2").arg(https_ ? "https" : "http").arg(port_);
}

void CaseServerProcess::PointSettingsAtServer() const {
  IniSetting::SetServerAddr(QStringLiteral("127.0.0.1"));
  IniSetting::SetPort(port_);
  // The value reaches the ini file at the latest when this local QSettings is destroyed, at the
  // end of the method.
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  settings.setValue(NetworkSettings::kPagesPortKey, pagesPort_);
}

bool CaseServerProcess::StartScripted(const QByteArray& script, const Tls& tls) {
  return StartStore(QString(), script, tls);
}

bool CaseServerProcess::StartDemo() { return Launch({QStringLiteral("--demo")}, Tls()); }

bool CaseServerProcess::StartStore(const QString& storeDir, const QByteArray& script, const Tls& tls) {
  QStringList arguments;
  if (!storeDir.isEmpty()) arguments << "--store" << storeDir;
  if (!script.isEmpty()) {
    const QString path = dir_.filePath("script.json");
    QFile file(path);
    // Failing here returns before Launch, so a server that was already running keeps running.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      error_ = "cannot write the script";
      return false;
    }
    file.write(script);
    file.close();
    arguments << "--script" << path;
  }
  return Launch(arguments, tls);
}

bool CaseServerProcess::SetScript(const QByteArray& script) {
  const QString path = dir_.filePath("script.json");
  // The old time has to be read before commit replaces the file.
  const QDateTime before = QFileInfo(path).lastModified();
  // QSaveFile writes to a temporary file and renames it on commit, so the server can never read a
  // half-written script.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size() || !file.commit()) {
    error_ = "cannot write the script";
    return false;
  }
  // The server sees a change by the file's time and size: a rewrite within
  // the clock's granularity, of the same size, must still look new.
  QFile written(path);
  // If the old file is stamped 10 s and the rewrite also gets 10 s, it is moved to 11 s. Another
  // quick rewrite then compares its 10 s with 11 s and becomes 12 s, so the times keep rising.
  // With no earlier script, before is invalid and nothing is adjusted.
  if (before.isValid() && QFileInfo(path).lastModified() <= before && written.open(QIODevice::ReadWrite))
    written.setFileTime(before.addSecs(1), QFileDevice::FileModificationTime);
  return true;
}

bool CaseServerProcess::Launch(QStringList arguments, const Tls& tls) {
  Stop();
  // A restart must read the new server's port, not the old one's line.
  output_.clear();
  error_.clear();
  port_ = -1;
  pagesPort_ = -1;
  // RequestLog must show only this run's requests. The old server is already stopped, so it can no
  // longer add to the file.
  QFile::remove(dir_.filePath("requests.jsonl"));
  arguments << "--port"
            << "0"
            << "--pages-port"
            << "0"
            << "--request-log" << dir_.filePath("requests.jsonl") << "--sms-outbox" << dir_.filePath("sms.txt");
  arguments << extraArguments_;
  // The certificate alone decides between http and https; a key without one is ignored.
  https_ = !tls.certFile.isEmpty();
  if (https_) arguments << "--cert" << tls.certFile << "--key" << tls.keyFile;

  process_ = std::make_unique<TestChildProcess>();
  // With both channels merged, the port lines are found whether the server prints them to standard
  // output or standard error.
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->start(ProgramPath(), arguments);
  if (!process_->waitForStarted(60000)) {
    error_ = "cannot start " + ProgramPath();
    return false;
  }
  static const QRegularExpression listening("listening on \\S+:(\\d+)");
  QElapsedTimer clock;
  clock.start();
  // Until it is listening: a loaded machine can take many seconds to start a process.
  while (clock.elapsed() < 60000) {
    // A dead process ends the wait early, but only once its remaining output has been read, so
    // that the error below can quote it.
    if (process_->state() != QProcess::Running && !process_->bytesAvailable()) break;
    process_->waitForReadyRead(100);
    output_ += process_->readAll();
    // The whole output so far is searched, because the line may arrive in several pieces.
    const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output_));
    if (match.hasMatch()) {
      port_ = match.captured(1).toInt();
      static const QRegularExpression pages("pages on \\S+:(\\d+)");
      // This is looked up only once, so the pages line must have arrived by the time the listening
      // line is matched; otherwise pagesPort_ stays -1.
      const QRegularExpressionMatch pagesMatch = pages.match(QString::fromUtf8(output_));
      pagesPort_ = pagesMatch.hasMatch() ? pagesMatch.captured(1).toInt() : -1;
      return true;
    }
  }
  // process_ stays set after a failed start; the next Launch or the destructor ends it through
  // Stop.
  error_ = "the case server did not start: " + QString::fromUtf8(output_);
  return false;
}

void CaseServerProcess::Stop() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    // The server keeps nothing that needs a clean end (its request log is
    // flushed line by line), and kill works alike on every platform.
    process_->kill();
    process_->waitForFinished(3000);
  }
  // The last output is saved before the process object goes, so Output still works after Stop.
  // Clearing process_ makes a second Stop do nothing.
  output_ += process_->readAll();
  process_.reset();
  port_ = -1;
  pagesPort_ = -1;
}

QByteArray CaseServerProcess::Output() {
  if (process_) {
    process_->waitForReadyRead(50);
    output_ += process_->readAll();
  }
  return output_;
}

QList<QJsonObject> CaseServerProcess::RequestLog() const {
  QList<QJsonObject> entries;
  QFile file(dir_.filePath("requests.jsonl"));
  if (!file.open(QIODevice::ReadOnly)) return entries;
  // A log of "a\nb\n" splits into "a", "b" and an empty piece, which is skipped. A line that is
  // not valid JSON still adds an empty object.
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.trimmed().isEmpty()) entries.append(QJsonDocument::fromJson(line).object());
  return entries;
}

QByteArray CaseServerProcess::SmsOutbox() const {
  QFile file(dir_.filePath("sms.txt"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

HttpReply Finish(QNetworkReply* reply) {
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  // A reply that has already finished will not signal again, and entering the loop would then wait
  // out the full 10 seconds.
  if (!reply->isFinished()) loop.exec();
  HttpReply result;
  // Without an HTTP response the attribute is an invalid QVariant, which converts to 0.
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  result.headers = reply->rawHeaderPairs();
  // This cuts off a reply that timed out; the body and headers must be copied before it.
  reply->abort();
  reply->deleteLater();
  return result;
}

}  // namespace

HttpReply HttpExchange(const QByteArray& method, const QUrl& url, const QByteArray& body,
                       const QByteArray& contentType) {
  // The manager owns the reply and must outlive Finish, which returns everything by value.
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  return Finish(manager.sendCustomRequest(request, method, body));
}

HttpReply UploadObject(const QString& baseUrl, const QString& token, const QString& key, const QByteArray& bytes) {
  QNetworkAccessManager manager;
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  const auto field = [&](const char* name, const QByteArray& value, bool file) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   file ? QString("form-data; name=\"%1\"; filename=\"upload\"").arg(name)
                        : QString("form-data; name=\"%1\"").arg(name));
    part.setBody(value);
    form->append(part);
  };
  field("token", token.toUtf8(), false);
  field("key", key.toUtf8(), false);
  field("file", bytes, true);
  QNetworkReply* reply = manager.post(QNetworkRequest(QUrl(baseUrl + "/objects/upload")), form);
  // The upload reads from the form after post has returned, so the form must live as long as the
  // reply; as its child it is freed with it.
  form->setParent(reply);
  return Finish(reply);
}

bool MakeTestCertificates(const QString& folder, QString* error) {
  const auto run = [&](const QStringList& arguments) {
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
      if (error) *error = "openssl " + arguments.join(' ') + ": " + QString::fromUtf8(openssl.readAll());
      return false;
    }
    return true;
  };
  QFile ext(QDir(folder).filePath("server.ext"));
  if (!ext.open(QIODevice::WriteOnly)) return false;
  ext.write(
      "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
      "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n");
  ext.close();
  // With -nodes the keys are unencrypted, so openssl does not stop to ask for a passphrase.
  const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  // The steps build on each other: a self-signed CA, then the server's key and request, then the
  // CA's signature on that request. The first failure skips the rest.
  return run(QStringList{"req", "-x509"} + ec +
             QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Molvra Test CA", "-addext",
                         "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
         run(QStringList{"req"} + ec +
             QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}) &&
         run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
              "server.pem", "-days", "2", "-extfile", "server.ext"});
}

// ---- log capture ----

struct LogCapture::State {
  QtMessageHandler previous = nullptr;
  std::streambuf* previousCout = nullptr;
  std::ostringstream cout;
  QStringList lines;
  QMutex mutex;
};

namespace {
// A Qt message handler is a plain function pointer and cannot carry an object, so it finds the
// state here. This allows one LogCapture at a time.
LogCapture::State* g_capture = nullptr;
}

LogCapture::LogCapture() : state_(std::make_unique<State>()) {
  g_capture = state_.get();
  state_->previousCout = std::cout.rdbuf(state_->cout.rdbuf());
  // Messages are not passed on to the previous handler, so they appear only in Text while the
  // capture lives.
  state_->previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
    if (!g_capture) return;
    QMutexLocker lock(&g_capture->mutex);
    g_capture->lines << message;
  });
}

LogCapture::~LogCapture() {
  qInstallMessageHandler(state_->previous);
  // std::cout must get its own buffer back before state_ is freed, since it would otherwise write
  // into a destroyed stream.
  std::cout.rdbuf(state_->previousCout);
  g_capture = nullptr;
}

QString LogCapture::Text() const {
  QMutexLocker lock(&state_->mutex);
  // Qt messages come first and standard output after them, so the text does not show how the two
  // were interleaved.
  return state_->lines.join('\n') + '\n' + QString::fromStdString(state_->cout.str());
}

bool WriteSyncStore(const QString& folder, const QStringList& caseIds) {
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
  };
  // The adjacent literals join to "saltsync-pw", the salt followed by the password. They must stay
  // in step with passwordSalt below and with the password in LoginToSyncStore.
  const QByteArray hash = QCryptographicHash::hash(
                              "salt"
                              "sync-pw",
                              QCryptographicHash::Sha256)
                              .toHex();
  QJsonArray cases;
  for (const QString& id : caseIds)
    cases.append(QJsonObject{{"caseId", id}, {"caseStatus", 15}, {"files", QJsonArray()}});
  // The folder has to exist before write can open files in it; mkpath also succeeds when it is
  // already there.
  return QDir().mkpath(folder) &&
         write("users.json", R"([{"id":1,"account":"sync","passwordSalt":"salt","passwordSha256":")" + hash +
                                 R"(","userName":"sync","permissions":[]}])") &&
         write("cases.json", QJsonDocument(cases).toJson(QJsonDocument::Compact));
}

QString LoginToSyncStore() {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // A failed request returns before SetLoginToken, leaving any earlier token in place.
  if (!front->Request(ServerApi::kLoginToken, REQUEST_POST, GenerateJson::BuildLoginJson("sync", "sync-pw", false)))
    return QString();
  const QString token = GenerateJson::ParseToken(front->GetReplyData());
  NetworkRequestFrame::SetLoginToken(token);
  return token;
}
