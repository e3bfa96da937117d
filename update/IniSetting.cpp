/*
 * Gives the updater the settings it shares with the main program, through a QSettings object made
 * for each call. The getters go through Read, which asks GetConfigFilePath for the file, so even a
 * plain read can create the data folder and copy the file into it. SetCurrentVersion is the one
 * writer and uses the same path.
 */
#include "IniSetting.h"

#include "UpdaterSeams.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace update {
namespace {

const char* const kConfigFileName = "/vtkTraining.dll";

QVariant Read(const QString& key, const QVariant& fallback = QVariant()) {
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  // The codec has to be set before the first value is read, or text outside ASCII is not decoded
  // as UTF-8.
  settings.setIniCodec("UTF-8");
  return settings.value(key, fallback);
}

}  // namespace

QString IniSetting::GetConfigFilePath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // The main program's folder is ours with its name in place of the updater's.
  folder.replace(QRegularExpression("[/\\\\]MolvraUpdate$"), "/Molvra AI");
  const QString path = folder + kConfigFileName;
  // An existing file in the data folder wins, so a saved version is not overwritten by the program
  // folder's copy.
  if (QFileInfo::exists(path)) return path;
  const QString source = InstallFolder() + kConfigFileName;
  if (QFileInfo::exists(source)) {
    // QFile::copy does not create folders. If the copy fails, the path is still returned and reads
    // give their fallback values.
    QDir().mkpath(folder);
    if (QFile::copy(source, path)) qDebug() << "Copied config to user directory:" << path;
  }
  return path;
}

QString IniSetting::GetServerAddr() { return Read("Setting/serverAddr").toString(); }

int IniSetting::GetPort() {
  const QVariant value = Read("Setting/port");
  // An absent key gives an invalid QVariant, which toInt would turn into 0, the same result as for
  // text that is no number.
  return value.isValid() ? value.toInt() : -1;
}

QString IniSetting::GetCurrentVersion() { return Read("Setting/currentVersion").toString(); }

void IniSetting::SetCurrentVersion(const QString& version) {
  QSettings settings(GetConfigFilePath(), QSettings::IniFormat);
  settings.setIniCodec("UTF-8");
  settings.setValue("Setting/currentVersion", version);
  settings.sync();
}

bool IniSetting::GetAllowPlainHttp() {
  // " TRUE " counts as true; a missing key gives empty text and so false.
  const QString value = Read("Setting/allowPlainHttp").toString().trimmed().toLower();
  return value == "true" || value == "1";
}

QString IniSetting::GetCaFile() { return Read("Setting/caFile").toString(); }

}  // namespace update
