#include "IniSetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QVariant>

#include <mutex>

#include "SharedHelpers.h"
#include "core/SafeFileWriter.h"

const char* const IniSetting::kConfigFileName = "vtkTraining.dll";
// The demo case server of a fresh installation runs on this machine.
const char* const IniSetting::kDefaultServerAddr = "127.0.0.1";
const char* const IniSetting::kDefaultVersion = "1.01.009.0002";
const char* const IniSetting::kUploadUrlKey = "Setting/uploadUrl";

namespace {

QString& TemplateFolderOverride() {
  static QString folder;
  return folder;
}

// Every writer keeps the file in UTF-8 so that the raw read of workDir sees
// plain text whichever key was written last.
void UseUtf8(QSettings& settings) { settings.setIniCodec("UTF-8"); }

QVariant ReadMain(const QString& key, const QVariant& fallback = QVariant()) {
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  UseUtf8(settings);
  return settings.value(key, fallback);
}

// The INI writer rewrites the whole file and re-serialises the raw
// "workDir=" line as it parsed it (a comma becomes a list, quotes and a
// leading "@" change), so every write puts that line back as it was.
class RawWorkDirKeeper {
 public:
  RawWorkDirKeeper() : m_had(QFileInfo::exists(IniSetting::GetConfigFilePath())) {
    if (m_had) m_workDir = IniSetting::GetWorkDir();
  }
  ~RawWorkDirKeeper() {
    if (m_had && !m_workDir.isEmpty() && IniSetting::GetWorkDir() != m_workDir) IniSetting::SetWorkDir(m_workDir);
  }

 private:
  bool m_had;
  QString m_workDir;
};

void WriteMain(const QString& key, const QVariant& value) {
  RawWorkDirKeeper keep;
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  UseUtf8(settings);
  settings.setValue(key, value);
  settings.sync();
}

QString TemplatePath() { return IniSetting::GetTemplateFolder() + "/" + IniSetting::kConfigFileName; }

QString ReadVersionOf(const QString& path) {
  if (!QFileInfo::exists(path)) return QString();
  QSettings settings(path, QSettings::IniFormat);
  UseUtf8(settings);
  return settings.value("Setting/currentVersion").toString();
}

// The interface language, read once per language file: panels ask for it
// through WorkbenchText thousands of times, and only this program writes it
// (the language switch restarts the program).
struct KeptLanguage {
  std::mutex lock;
  QString path;  // empty: nothing kept
  int language = -1;
};
KeptLanguage& Kept() {
  static KeptLanguage kept;
  return kept;
}
void KeepLanguage(const QString& path, int language) {
  KeptLanguage& kept = Kept();
  std::lock_guard<std::mutex> hold(kept.lock);
  kept.path = path;
  kept.language = language;
}

// Shared repair of one section/key of Language.ini.
void EnsureLanguageKey(const QString& section, const QString& key) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (!QDir().mkpath(folder)) {
    qCritical() << "Failed to create application data directory:" << folder;
    return;
  }
  const QString path = IniSetting::GetLanguageFilePath();
  if (!QFileInfo::exists(path)) {
    // The default text holds only [Language]; the agreement section is added
    // by its own repair on the next call, as for any older file.
    qDebug() << "Configuration file does not exist. Creating default file...";
    IniSetting::WriteDefaultLanguageFile(path);
    return;
  }

  QSettings settings(path, QSettings::IniFormat);
  UseUtf8(settings);
  const QString fullKey = section + "/" + key;
  bool repaired = false;
  if (!settings.childGroups().contains(section)) {
    qDebug().noquote() << QString("[%1] section missing. Repairing configuration...").arg(section);
    settings.setValue(fullKey, 0);
    repaired = true;
  } else if (!settings.contains(fullKey)) {
    qDebug().noquote() << QString("%1 key missing. Repairing configuration...").arg(key);
    settings.setValue(fullKey, 0);
    repaired = true;
  } else {
    const int value = settings.value(fullKey, -1).toInt();
    if (value != 0 && value != 1) {
      qDebug().noquote() << QString("Invalid %1 value:").arg(key) << value << ". Resetting to default.";
      settings.setValue(fullKey, 0);
      repaired = true;
    }
  }
  settings.sync();
  if (repaired) IniSetting::ForgetLanguage();
}

}  // namespace

void IniSetting::SetTemplateFolder(const QString& folder) { TemplateFolderOverride() = folder; }

QString IniSetting::GetTemplateFolder() {
  const QString& folder = TemplateFolderOverride();
  return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

QString IniSetting::GetConfigFilePath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString target = folder + "/" + kConfigFileName;
  if (QFileInfo::exists(target)) return target;
  const QString source = TemplatePath();
  if (QFileInfo::exists(source)) {
    QDir().mkpath(folder);
    if (QFile::copy(source, target)) {
      // The template may be read-only in the program folder; the copy must not be.
      QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
      qDebug() << "Copied config to user directory:" << target;
    }
  }
  return target;
}

QString IniSetting::GetServerAddr() { return ReadMain("Setting/serverAddr").toString(); }

void IniSetting::SetServerAddr(const QString& addr) { WriteMain("Setting/serverAddr", addr); }

int IniSetting::GetPort() {
  // A text that is not a number reads as 0 and is used as such.
  return ReadMain("Setting/port", -1).toInt();
}

void IniSetting::SetPort(int port) { WriteMain("Setting/port", port); }

QString IniSetting::GetWorkDir() {
  const QString path = GetConfigFilePath();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    qWarning() << "Failed to open ini file:" << path;
    return QString();
  }
  QTextStream in(&file);
  in.setCodec("UTF-8");
  QString value;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith("workDir=")) {
      value = line.mid(line.indexOf('=') + 1);
      qDebug() << "Manually parsed workDir:" << value;
      qDebug() << "Converted workDir to std::string:" << value.toStdString().c_str();
      break;
    }
  }
  return value;
}

bool IniSetting::SetWorkDir(const QString& dir) {
  // GetWorkDir reads the raw "workDir=" line, so the value is written raw
  // too: the INI writer would quote or escape commas, a leading "@" or
  // quotes, and the reader would see those characters.
  if (dir.contains('\n') || dir.contains('\r')) {
    qWarning() << "Refused a work folder with a line break";
    return false;
  }
  const QString path = GetConfigFilePath();
  constexpr qint64 kMaxConfigBytes = 1024 * 1024;
  QStringList lines;
  QFile file(path);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxConfigBytes) {
      qWarning() << "Failed to read config before writing workDir";
      return false;
    }
    lines = QString::fromUtf8(file.read(kMaxConfigBytes)).split('\n');
    file.close();
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  }
  for (QString& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  const QString entry = "workDir=" + dir;
  // The line GetWorkDir reads: the first one, whatever its section.
  bool replaced = false;
  int section = -1;
  int sectionEnd = lines.size();
  for (int i = 0; i < lines.size(); ++i) {
    if (!replaced && lines[i].startsWith("workDir=")) {
      lines[i] = entry;
      replaced = true;
    }
    const QString trimmed = lines[i].trimmed();
    if (trimmed.startsWith('[')) {
      if (section >= 0 && sectionEnd == lines.size()) sectionEnd = i;
      if (trimmed == "[Setting]") section = i;
    }
  }
  if (!replaced) {
    if (section < 0) {
      if (!lines.isEmpty() && !lines.last().isEmpty()) lines << QString();
      lines << "[Setting]" << entry;
    } else {
      // Before the blank lines that end the section.
      int at = sectionEnd;
      while (at > section + 1 && lines[at - 1].trimmed().isEmpty()) --at;
      lines.insert(at, entry);
    }
  }
  // A first start has no settings folder yet.
  QDir().mkpath(QFileInfo(path).absolutePath());
  SafeFileWriter writer(path.toUtf8().toStdString());
  if (!writer.IsOpen()) {
    qWarning() << "Failed to write config: cannot open";
    return false;
  }
  const QByteArray bytes = (lines.join('\n') + '\n').toUtf8();
  writer.Stream().write(bytes.constData(), bytes.size());
  if (!writer.Commit()) {
    qWarning() << "Failed to write config: workDir not saved";
    return false;
  }
  qDebug() << "Successfully updated workDir";
  return true;
}

void IniSetting::SetServerSettings(const QString& addr, int port, const QString& workDir) {
  {
    RawWorkDirKeeper keep;
    QSettings settings(GetConfigFilePath(), QSettings::IniFormat);
    UseUtf8(settings);
    settings.setValue("Setting/serverAddr", addr);
    settings.setValue("Setting/port", port);
    settings.sync();
  }
  // The work folder as its reader reads it: the raw line.
  SetWorkDir(workDir);
}

QString IniSetting::GetCurrentVersion() {
  const QString user = ReadVersionOf(GetConfigFilePath());
  const QString shipped = ReadVersionOf(TemplatePath());
  const int userDot = user.lastIndexOf('.');
  const QString head = userDot < 0 ? user : user.left(userDot);
  const int shippedDot = shipped.lastIndexOf('.');
  const QString tail = shippedDot < 0 ? QString() : shipped.mid(shippedDot + 1);
  return head + "." + tail;
}

void IniSetting::SetCurrentVersion(const QString& version) { WriteMain("Setting/currentVersion", version); }

QString IniSetting::GetLastVideoOutputDir() { return ReadMain("Setting/lastVideoOutputDir").toString(); }

void IniSetting::SetLastVideoOutputDir(const QString& dir) { WriteMain("Setting/lastVideoOutputDir", dir); }

bool IniSetting::GetWebEngineRemoteDebugging() {
  const QString value = ReadMain("Setting/webEngineRemoteDebugging").toString().trimmed().toLower();
  return value == "1" || value == "true";
}

bool IniSetting::GetDeveloperDebugOutput() { return ReadMain("Developer/debugOutput").toString().trimmed() == "1"; }

QString IniSetting::GetLanguageFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/Language.ini";
}

void IniSetting::WriteDefaultLanguageFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
    qCritical() << "Failed to create configuration file at:" << path;
    return;
  }
  file.write("[Language]\nlanguage=0\n");
  file.close();
  ForgetLanguage();
  qDebug() << "Default configuration file created at:" << path;
}

void IniSetting::EnsureLanguageFile() { EnsureLanguageKey("Language", "language"); }

void IniSetting::EnsureUseHistoryTypeFile() { EnsureLanguageKey("UseHistoryType", "usehistorytype"); }

void IniSetting::ForgetLanguage() { KeepLanguage(QString(), -1); }

int IniSetting::GetLanguage() {
  const QString path = GetLanguageFilePath();
  {
    KeptLanguage& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    if (!kept.path.isEmpty() && kept.path == path) return kept.language;
  }
  EnsureLanguageFile();
  const int language = QSettings(path, QSettings::IniFormat).value("Language/language", -1).toInt();
  // Without a file (no folder could be made) the next lookup tries again.
  if (QFileInfo::exists(path)) KeepLanguage(path, language);
  return language;
}

void IniSetting::SetLanguage(int language) {
  EnsureLanguageFile();
  const QString path = GetLanguageFilePath();
  QSettings settings(path, QSettings::IniFormat);
  settings.setValue("Language/language", language);
  settings.sync();
  // A failed write, or a value the next read repairs, leaves the file's
  // language for the next lookup.
  if (settings.status() == QSettings::NoError && QFileInfo::exists(path) && (language == 0 || language == 1))
    KeepLanguage(path, language);
  else
    ForgetLanguage();
}

int IniSetting::GetUseHistoryType() {
  EnsureUseHistoryTypeFile();
  return QSettings(GetLanguageFilePath(), QSettings::IniFormat).value("UseHistoryType/usehistorytype", 0).toInt();
}

void IniSetting::SetUseHistoryType(int type) {
  EnsureUseHistoryTypeFile();
  QSettings(GetLanguageFilePath(), QSettings::IniFormat).setValue("UseHistoryType/usehistorytype", type);
}

QString IniSetting::GetWorkFolder() {
  const QString workDir = GetWorkDir();
  // An empty value (no settings file yet) would put case folders at the
  // file-system root.
  if (workDir.isEmpty() || workDir == "Default" || workDir == "/Molvra") {
    return QString("%1/Molvra").arg(GetDataFolderPath());
  }
  return workDir;
}

QString IniSetting::GetUploadUrl() { return ReadMain(kUploadUrlKey, QString()).toString(); }

QString IniSetting::GetCaseFolder(const QString& caseId) {
  if (!IsValidCaseId(caseId)) return QString();
  return GetWorkFolder() + "/" + caseId;
}

void WriteDefaultSettings() {
  if (IniSetting::GetServerAddr().isEmpty()) IniSetting::SetServerAddr(IniSetting::kDefaultServerAddr);
  if (IniSetting::GetPort() == -1) IniSetting::SetPort(IniSetting::kDefaultPort);
  if (IniSetting::GetWorkDir().isEmpty()) IniSetting::SetWorkDir("Default");
  RawWorkDirKeeper keep;
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  UseUtf8(settings);
  if (!settings.contains("Setting/currentVersion")) {
    settings.setValue("Setting/currentVersion", IniSetting::kDefaultVersion);
  }
  settings.sync();
}
