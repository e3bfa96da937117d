/*
 * Reads the setting afresh from the UTF-8 INI file; a missing key gives an empty string.
 */
#include "wizard/FaPointModelSetting.h"

#include <QSettings>

#include "IniSetting.h"

std::string FaPointModelSetting() {
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  settings.setIniCodec("UTF-8");
  return settings.value(QStringLiteral("Setting/faPointModel")).toString().trimmed().toStdString();
}
