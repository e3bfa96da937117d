/*
 * Runs the program's start from the version query to the login window or the update offer, then
 * checks the scale factor, the log file and the restart. A local server gives the canned version
 * reply, a recording launcher stands in for process starts, and a hook replaces the login loop.
 * RunStartup() blocks while a message box is open, so an answerer must be armed before the call
 * and works from timers inside the box's own event loop. The result tells the paths apart: 7 from
 * the login hook, 1 after the updater was started, 0 when the program should end.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <iostream>
#include <sstream>

#include "LangaugeManager.h"
#include "SettingsFixture.h"
#include "Startup.h"
#include "net/LoginFramelessWidget.h"
#include "platform/ProcessLauncher.h"
#include "widgets/MessageBoxFramelessWidget.h"

namespace {

// Answers every request with one canned JSON body and remembers the paths.
class FakeCaseServer : public QTcpServer {
 public:
  explicit FakeCaseServer(QByteArray body) : body_(std::move(body)) {
    // Port 0 lets the system pick a free port; serverPort() tells the tests which one it was.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // A request may arrive in pieces, so they are collected until the blank line that ends
          // the headers. The buffer belongs to the server, not to a socket, so requests are
          // expected one after another.
          buffer_ += socket->readAll();
          if (!buffer_.contains("\r\n\r\n")) return;
          // The second word of "GET /path HTTP/1.1" is the path.
          paths_ << QString::fromLatin1(buffer_.split(' ').value(1));
          buffer_.clear();
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
          // Qt still sends what is waiting to be written before it closes the connection.
          socket->disconnectFromHost();
        });
      }
    });
  }
  QStringList paths_;

 private:
  QByteArray body_;
  QByteArray buffer_;
};

// Starts nothing and reports success. It keeps the arguments of the latest call, while starts_
// counts them all.
class RecordingLauncher : public molvra::platform::ProcessLauncher {
 public:
  bool StartDetached(const QString& program, const QStringList& arguments, bool elevate) override {
    program_ = program;
    arguments_ = arguments;
    elevate_ = elevate;
    ++starts_;
    return true;
  }
  QString program_;
  QStringList arguments_;
  bool elevate_ = false;
  int starts_ = 0;
};

enum class Answer { kSubmit, kCancel, kTitleClose };

// Reads the texts of the next modal message box and answers it.
struct BoxAnswerer {
  QString title, content, submit, cancel;
  bool cancelVisible = false;
  int boxes = 0;
  void Arm(Answer answer) {
    QTimer::singleShot(0, [this, answer] { Answer_(answer); });
  }
  // Tries again every 5 ms until the active modal window is a message box, since the box opens
  // only after the server has replied. The timers hold this object's address, so it has to outlive
  // them.
  void Answer_(Answer answer) {
    auto* box = qobject_cast<MessageBoxFramelessWidget*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(5, [this, answer] { Answer_(answer); });
      return;
    }
    ++boxes;
    title = box->findChild<QLabel*>("TxtTitle")->text();
    content = box->findChild<QLabel*>("message_content")->text();
    submit = box->findChild<QPushButton*>("btn_submit")->text();
    cancel = box->findChild<QPushButton*>("btn_cancel")->text();
    // isHidden() tells whether the button itself was hidden, whatever the state of its window. All
    // texts are read before the click, which may close the box.
    cancelVisible = !box->findChild<QPushButton*>("btn_cancel")->isHidden();
    const char* name = answer == Answer::kSubmit ? "btn_submit" : answer == Answer::kCancel ? "btn_cancel" : "BtnClose";
    box->findChild<QPushButton*>(name)->click();
  }
};

// The flag goes into the JSON as written: 1 makes a number, while "1" with its quotes makes a
// string.
QByteArray Reply(const QByteArray& updateFlag) {
  return R"({"code":0,"msg":"ok","data":{"softVersion":"1.01.009.0007","updateFlag":)" + updateFlag + "}}";
}

class StartupTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    WriteTemplate("[Setting]\ncurrentVersion=1.01.009.0002\n");
    ASSERT_TRUE(updaterDir_.isValid());
    hooks_.launcher = &launcher_;
    hooks_.programFolder = updaterDir_.path();
    // Takes the place of the login window's event loop. The 7 is returned through RunStartup(), so
    // a test that gets it knows the login step was reached.
    hooks_.runLoginLoop = [this](QWidget& login) {
      loginShown_ = login.isVisible() && dynamic_cast<LoginFramelessWidget*>(&login) != nullptr;
      return 7;
    };
  }
  void Serve(const QByteArray& body) {
    // The new server is built before the old one is destroyed, so its port differs and the
    // settings must be written again each time.
    server_ = std::make_unique<FakeCaseServer>(body);
    IniSetting::SetServerSettings("127.0.0.1", server_->serverPort(), "Default");
  }
  // An empty file is enough, because the recording launcher never runs it.
  void PutUpdater() {
    QFile file(UpdaterPath(updaterDir_.path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  std::unique_ptr<FakeCaseServer> server_;
  RecordingLauncher launcher_;
  QTemporaryDir updaterDir_;
  StartupHooks hooks_;
  bool loginShown_ = false;
};

}  // namespace

// Only the numbers 1 and 2 lead to an offer; 0, 3, -1 and the string "1" must all go on to the
// login window.
TEST_F(StartupTest, FlagsThatLetTheNormalStartContinue) {
  for (const char* flag : {"0", "3", "-1", "\"1\""}) {
    Serve(Reply(flag));
    loginShown_ = false;
    EXPECT_EQ(RunStartup(hooks_), 7) << flag;
    EXPECT_TRUE(loginShown_) << flag;
    EXPECT_EQ(launcher_.starts_, 0);
    // Each round has a new server, so one path means one query. It ends in 0002, the version from
    // the template, not the 0007 of the reply.
    ASSERT_EQ(server_->paths_.size(), 1);
    EXPECT_EQ(server_->paths_.front(), "/resource/softInfo/getSoftVersion/1.01.009.0002");
  }
}

// Standard output (the run's log) while it lives.
class StdoutCapture {
 public:
  StdoutCapture() : previous_(std::cout.rdbuf(text_.rdbuf())) {}
  ~StdoutCapture() { std::cout.rdbuf(previous_); }
  std::string Text() const { return text_.str(); }

 private:
  // Must stay declared before previous_, whose initializer already uses this stream's buffer.
  std::ostringstream text_;
  std::streambuf* previous_;
};

TEST_F(StartupTest, FailedVersionQueryIsLoggedAsFailureAndTheLoginWindowShows) {
  const struct {
    const char* name;
    const char* reply;  // null: nothing listens
    const char* reason;
  } rows[] = {
      {"unreachable", nullptr, "no answer from the case server"},
      {"server error", R"({"code":999,"msg":"version service down"})", "version service down"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.reply) {
      Serve(row.reply);
    } else {
      server_.reset();
      // Nothing is expected to listen on port 1, so the connection is refused.
      IniSetting::SetServerSettings("127.0.0.1", 1, "Default");
    }
    loginShown_ = false;
    std::string log;
    {
      StdoutCapture capture;
      EXPECT_EQ(RunStartup(hooks_), 7);
      log = capture.Text();
    }
    EXPECT_TRUE(loginShown_);
    EXPECT_NE(log.find("Server version query failed"), std::string::npos) << log;
    EXPECT_NE(log.find(row.reason), std::string::npos) << log;
    EXPECT_EQ(log.find("Server version:"), std::string::npos) << log;
    QString version, failure;
    // A failed query returns 0, the same as a reply with flag 0; only the failure text tells them
    // apart.
    EXPECT_EQ(QueryServerVersion(version, &failure), 0);
    EXPECT_FALSE(failure.isEmpty());
  }
  Serve(Reply("0"));
  StdoutCapture capture;
  EXPECT_EQ(RunStartup(hooks_), 7);
  EXPECT_NE(capture.Text().find("Server version: 1.01.009.0007, update flag 0"), std::string::npos);
}

TEST_F(StartupTest, VersionQueryTakesTheServersVersion) {
  Serve(Reply("0"));
  IniSetting::SetPort(server_->serverPort());
  QString version;
  // Filled beforehand to show that a successful query clears it.
  QString failure = "stale";
  EXPECT_EQ(QueryServerVersion(version, &failure), 0);
  EXPECT_EQ(version, "1.01.009.0007");
  EXPECT_TRUE(failure.isEmpty());
}

TEST_F(StartupTest, UpdateOfferTextsInBothLanguages) {
  struct Case {
    const char* flag;
    int language;
    const char* title;
    const char* contentStart;
    const char* submit;
    const char* cancel;
  } cases[] = {
      {"1", 1, "note", "A new version is available", "update", "exit"},
      {"2", 1, "note", "Your software is outdated.", "download", "exit"},
      {"1", 0, "提示", "软件有新得更新可供下载", "更新", "退出"},
      {"2", 0, "提示", "您的软件已经是过时得产品", "下载", "退出"},
      {"1", -1, "提示", "软件有新得更新可供下载", "更新", "退出"},
  };
  for (const Case& c : cases) {
    Serve(Reply(c.flag));
    IniSetting::SetLanguage(c.language);
    // The -1 row is the case of no stored language. The file is removed after SetLanguage(), so
    // none is left for the start to read, and the Chinese texts are expected.
    if (c.language == -1) QFile::remove(IniSetting::GetLanguageFilePath());
    BoxAnswerer answerer;
    answerer.Arm(Answer::kCancel);
    EXPECT_EQ(RunStartup(hooks_), 0);
    EXPECT_FALSE(loginShown_);
    EXPECT_EQ(answerer.title, QString::fromUtf8(c.title));
    EXPECT_TRUE(answerer.content.startsWith(QString::fromUtf8(c.contentStart))) << answerer.content.toStdString();
    EXPECT_EQ(answerer.submit, QString::fromUtf8(c.submit));
    EXPECT_EQ(answerer.cancel, QString::fromUtf8(c.cancel));
    EXPECT_TRUE(answerer.cancelVisible);
  }
  EXPECT_EQ(launcher_.starts_, 0);
}

TEST_F(StartupTest, AcceptingStartsTheUpdaterWithItsArgumentVector) {
  PutUpdater();
  for (const char* flag : {"1", "2"}) {
    Serve(Reply(flag));
    BoxAnswerer answerer;
    answerer.Arm(Answer::kSubmit);
    EXPECT_EQ(RunStartup(hooks_), 1) << flag;
    EXPECT_FALSE(loginShown_);
  }
  EXPECT_EQ(launcher_.starts_, 2);
  EXPECT_EQ(launcher_.program_, updaterDir_.path() + "/MolvraUpdate");
  EXPECT_EQ(launcher_.arguments_,
            (QStringList{"--install-dir", updaterDir_.path(), "--main-app", QCoreApplication::applicationFilePath()}));
  EXPECT_TRUE(launcher_.elevate_);
}

TEST_F(StartupTest, CancelOrTitleCloseEndsWithoutLoginWindow) {
  // The updater is present, so the zero starts below are due to the answer and not to a missing
  // file.
  PutUpdater();
  for (Answer answer : {Answer::kCancel, Answer::kTitleClose}) {
    Serve(Reply("1"));
    BoxAnswerer answerer;
    answerer.Arm(answer);
    EXPECT_EQ(RunStartup(hooks_), 0);
    EXPECT_FALSE(loginShown_);
  }
  EXPECT_EQ(launcher_.starts_, 0);
}

TEST_F(StartupTest, MissingUpdaterIsReportedAndEndsWithZero) {
  Serve(Reply("1"));
  IniSetting::SetLanguage(1);
  BoxAnswerer offer;
  offer.Arm(Answer::kSubmit);
  BoxAnswerer error;
  // The offer's answerer gets a lead of 50 ms, so it takes the first box and this one finds the
  // error box that follows. That box has no visible cancel button and is closed by its title bar.
  QTimer::singleShot(0, [&] { QTimer::singleShot(50, [&] { error.Arm(Answer::kTitleClose); }); });
  EXPECT_EQ(RunStartup(hooks_), 0);
  EXPECT_EQ(launcher_.starts_, 0);
  EXPECT_EQ(error.boxes, 1);
  EXPECT_TRUE(error.content.startsWith("The updater could not be started")) << error.content.toStdString();
  EXPECT_FALSE(error.cancelVisible);
}

TEST_F(StartupTest, RemoteDebuggingOnlyWhenAskedAndOnLoopback) {
  qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
  Serve(Reply("0"));
  RunStartup(hooks_);
  EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING"));
  // The temporary QSettings writes the file when it is destroyed at the end of this statement,
  // before the next start reads it.
  QSettings(IniSetting::GetConfigFilePath(), QSettings::IniFormat).setValue("Setting/webEngineRemoteDebugging", 1);
  RunStartup(hooks_);
  EXPECT_EQ(qgetenv("QTWEBENGINE_REMOTE_DEBUGGING"), "127.0.0.1:9001");
  qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
}

TEST(ScaleFactorTest, Table) {
  struct Case {
    int width, height, pixelWidth, pixelHeight;
    const char* text;
  } cases[] = {
      {1920, 1080, 1920, 1080, "1.00"}, {1280, 720, 1920, 1080, "1.00"},  // 1920 wide whatever the scaling
      {2048, 1152, 2560, 1440, "1.25"},                                   // 125 %
      {2560, 1440, 3840, 2160, "1.50"},                                   // 150 %
      {2194, 1234, 3840, 2160, "2.00"},                                   // 175 %
      {3840, 2160, 3840, 2160, "1.00"},                                   // 100 %
      {3200, 1800, 3840, 2160, "1.20"},                                   // 120 % stays
  };
  for (const Case& c : cases) {
    // The factor comes from pixel width over logical width: 3840 / 3200 gives 1.20 and is kept,
    // 3840 / 2194 is about 1.75 and becomes 2.00, and 1920 / 1280 would be 1.5 but a screen 1920
    // pixels wide gets 1.00.
    EXPECT_EQ(ScaleFactorText(ScaleFactorFor(c.width, c.height, c.pixelWidth, c.pixelHeight)), c.text)
        << c.pixelWidth << " over " << c.width;
  }
}

TEST(ScaleFactorTest, WrittenToTheEnvironment) {
  qunsetenv("QT_SCALE_FACTOR");
  SetScaleFactorFromScreen();
  const QString text = qEnvironmentVariable("QT_SCALE_FACTOR");
  // Four characters are one digit, the point and two decimals, as in "1.25".
  EXPECT_EQ(text.size(), 4) << text.toStdString();
  EXPECT_GT(text.toDouble(), 0.0);
  qunsetenv("QT_SCALE_FACTOR");
}

TEST(LogFileTest, CreatesTheFolderAndTakesStandardOutput) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Removed first, so that the log has to create its folder itself.
  QDir(documents + "/Molvra").removeRecursively();
  const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7));
  QString path;
  {
    LogFile log(start);
    ASSERT_TRUE(log.IsOpen());
    path = log.Path();
    std::cout << "line for the log" << std::endl;
  }
  // The name is built from the start time passed in, with each part padded to two digits: 5:06:07
  // becomes 05-06-07. The file is read after the block above has destroyed the log.
  EXPECT_EQ(path, documents + "/Molvra/log/Molvra-2026-03-04-05-06-07");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "line for the log\n");
}

TEST(RestartTest, StartsTheSameProgramWithTheSameArgumentsAndQuits) {
  RecordingLauncher launcher;
  bool quit = false;
  const auto connection = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
  // Runs once exec() has started, because a quit requested before the event loop runs has no
  // effect.
  QTimer::singleShot(0, [&] { EXPECT_TRUE(RestartProgram(&launcher)); });
  QTimer guard;  // never hang; gone with the test
  guard.setSingleShot(true);
  // Exit code 3 sets a timeout apart from the 0 of a proper quit.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
  guard.start(2000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(quit);
  EXPECT_EQ(launcher.program_, QCoreApplication::applicationFilePath());
  // The first argument is the program's own name, so it is not passed on.
  EXPECT_EQ(launcher.arguments_, QCoreApplication::arguments().mid(1));
  EXPECT_FALSE(launcher.elevate_);
  // The lambda refers to the local flag, so it must be disconnected before the test returns.
  QObject::disconnect(connection);
}
