/*
 * Takes the program from its first settings to the sign-in window. RunStartup prepares language
 * and font, then asks the server about the installed version: flags 1 and 2 lead to the update
 * offer, whose result ends start-up, and anything else goes on to the sign-in and its event loop.
 * A failed query counts as flag 0 and so does not block the sign-in. Progress goes to std::cout,
 * which a LogFile sends to a file for as long as it lives. The hooks let a caller replace the
 * program folder, the process launcher and the login loop.
 */
#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTextCodec>
#include <iostream>

#include "IniSetting.h"
#include "LangaugeManager.h"
#include "net/GenerateJson.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "platform/DisplayMetrics.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessLauncher.h"
#include "widgets/MessageBoxFramelessWidget.h"

namespace {

// Language values -1 and 0 select the Chinese texts, any other value the English ones.
bool English() {
  const int language = IniSetting::GetLanguage();
  return language != -1 && language != 0;
}

QString ProgramFolder(const StartupHooks& hooks) {
  return hooks.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : hooks.programFolder;
}

void FillBox(MessageBoxFramelessWidget& box, const QString& title, const QString& content) {
  box.setFixedSize(420, 220);
  box.SetTitle(title);
  box.SetContent(content);
  box.SetTitleBold(true);
}

void ShowUpdaterError(const QString& path) {
  MessageBoxFramelessWidget box;
  if (English()) {
    FillBox(box, "note", QString("The updater could not be started (%1). Please reinstall the software.").arg(path));
    box.SetSubmitButtonText("ok");
  } else {
    FillBox(box, QString::fromUtf8("提示"), QString::fromUtf8("无法启动更新程序（%1），请重新安装软件").arg(path));
    box.SetSubmitButtonText(QString::fromUtf8("确定"));
  }
  box.SetCancelButtonVisible(false);
  // The box is modal, so StartUpdater returns its failure only after the user has closed the
  // message.
  box.exec();
}

// The updater runs with administrator rights and gets its arguments as a
// vector: no shell ever parses the program folder.
bool StartUpdater(const StartupHooks& hooks) {
  const QString folder = ProgramFolder(hooks);
  const QString updater = UpdaterPath(folder);
  const QFileInfo info(updater);
  bool started = false;
  // A relative path would depend on the working directory, so it is refused just like a missing
  // file, and both end in the error box.
  if (info.isAbsolute() && info.isFile()) {
    molvra::platform::ProcessLauncher& launcher =
        hooks.launcher ? *hooks.launcher : molvra::platform::ProcessLauncher::System();
    started = launcher.StartDetached(updater, UpdaterArguments(folder, QCoreApplication::applicationFilePath()), true);
  }
  std::cout << (started ? "Started the updater: " : "Could not start the updater: ") << updater.toStdString()
            << std::endl;
  if (!started) ShowUpdaterError(updater);
  return started;
}

// Web pages may be inspected only when a developer asks for it, and then only
// from this machine.
void ApplyRemoteDebuggingSetting() {
  // Qt WebEngine reads this variable when it initialises, so it has to be set before the first web
  // view exists; RunStartup therefore calls this ahead of any window.
  if (IniSetting::GetWebEngineRemoteDebugging()) qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "127.0.0.1:9001");
}

}  // namespace

// The file name carries the start time to the second, with dashes because Windows does not allow
// colons in file names. If the file cannot be opened, the redirection is skipped and std::cout
// keeps its usual target.
LogFile::LogFile(const QDateTime& start) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Molvra/log/";
  QDir().mkpath(folder);
  path_ = folder + "Molvra-" + start.toString("yyyy-MM-dd-hh-mm-ss");
  stream_.open(molvra::platform::LocalPathBytes(path_), std::ios::out | std::ios::trunc);
  if (stream_.is_open()) previous_ = std::cout.rdbuf(stream_.rdbuf());
}

// The old buffer must go back before stream_ is destroyed, which happens right after this body;
// otherwise std::cout would write through a dangling pointer.
LogFile::~LogFile() {
  if (previous_) {
    std::cout.flush();
    std::cout.rdbuf(previous_);
  }
}

void InitObjectStorage() {}

// On success version becomes the one parsed from the reply; on a failed request it stays the
// installed version. Since 0 is also the result of a failed request, a caller that must tell the
// two apart has to pass failure and check whether it is empty.
int QueryServerVersion(QString& version, QString* failure) {
  version = IniSetting::GetCurrentVersion();
  if (failure) failure->clear();
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  const QString path = ServerApi::Path(ServerApi::kSoftVersion, {version});
  if (!front->Request(path, REQUEST_GET, QByteArray(), false)) {
    if (failure) {
      *failure = front->GetResultFlag() == REQUEST_RESULT_SERVER_ERROR
                     ? QString("the server answered with an error: %1").arg(front->GetErrorMessage())
                     : QString("no answer from the case server");
    }
    return 0;
  }
  int flag = 0;
  const QString serverVersion = GenerateJson::ParseSoftVersion(front->GetReplyData(), flag);
  if (serverVersion != version) version = serverVersion;
  return flag;
}

QString UpdaterPath(const QString& programFolder) {
  return programFolder + "/MolvraUpdate" + molvra::platform::ExecutableSuffix();
}

QStringList UpdaterArguments(const QString& programFolder, const QString& programPath) {
  // Each value is a list element of its own, so a folder with spaces needs no quoting.
  return {"--install-dir", programFolder, "--main-app", programPath};
}

// Any flag other than 1 gets the text for outdated software. The result is 1 only when the updater
// has started, and 0 when the user declines or the launch fails.
int RunUpdateOffer(int flag, const StartupHooks& hooks) {
  MessageBoxFramelessWidget box;
  if (English()) {
    FillBox(box, "note",
            flag == 1 ? "A new version is available for download. Please update the software to the latest version."
                      : "Your software is outdated. To receive the latest support, please download and install the "
                        "software again: manually uninstall the old software before reinstalling.");
    box.SetSubmitButtonText(flag == 1 ? "update" : "download");
    box.SetCancelButtonText("exit");
  } else {
    FillBox(box, QString::fromUtf8("提示"),
            flag == 1 ? QString::fromUtf8("软件有新得更新可供下载，请更新软件到最新版本")
                      : QString::fromUtf8("您的软件已经是过时得产品，如果需要获得最新得支持，请重新下载软件安装："
                                          "手动卸载原软件再安装"));
    box.SetSubmitButtonText(QString::fromUtf8(flag == 1 ? "更新" : "下载"));
    box.SetCancelButtonText(QString::fromUtf8("退出"));
  }
  box.SetCancelButtonVisible(true);
  // Only result 1 counts as consent; any other way of closing the box leaves the updater alone.
  if (box.exec() != 1) return 0;
  return StartUpdater(hooks) ? 1 : 0;
}

int RunStartup(const StartupHooks& hooks) {
  // Runs before the first settings are read below.
  WriteDefaultSettings();
  ApplyRemoteDebuggingSetting();

  const int language = IniSetting::GetLanguage();
  // Folds the setting into two values: -1 and 0 become 0, anything else becomes 1.
  LangaugeManager::GetInstance().SetLanguage(language != -1 && language != 0 ? 1 : 0);

#ifdef _WIN32
  // 8-bit Chinese texts are GBK there. Elsewhere the locale codec also names
  // files, and file names are UTF-8, so it stays as the system has it.
  QTextCodec::setCodecForLocale(QTextCodec::codecForName("GBK"));
#endif

  const int fontId = QFontDatabase::addApplicationFont(":/fonts/fonts/msyh.ttc");
  // A failed load gives id -1, which leaves the list empty and the application font unchanged.
  const QStringList families = fontId < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(fontId);
  if (!families.isEmpty()) QApplication::setFont(QFont(families.first()));

  QString version;
  QString failure;
  const int flag = QueryServerVersion(version, &failure);
  if (!failure.isEmpty()) {
    // The sign-in reports an unreachable server; start-up goes on to it.
    std::cout << "Server version query failed: " << failure.toStdString() << std::endl;
  } else {
    std::cout << "Server version: " << version.toStdString() << ", update flag " << flag << std::endl;
  }
  // Declining the offer also ends start-up here, so the sign-in window is not reached with either
  // flag.
  if (flag == 1 || flag == 2) return RunUpdateOffer(flag, hooks);

  LoginFramelessWidget login;
  // A language change restarts through the same launcher as the updater.
  login.GetLoginDialog()->SetProcessLauncher(hooks.launcher);
  login.show();
  // The window is a local object, so a replacement loop must not keep a reference to it after
  // returning.
  return hooks.runLoginLoop ? hooks.runLoginLoop(login) : QApplication::exec();
}
