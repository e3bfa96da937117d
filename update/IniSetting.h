#pragma once

#include <QObject>
#include <QString>

namespace update {

// The main program's settings file, as the updater sees it: the server address,
// the port and the installed version. Every call opens the file anew.
class IniSetting : public QObject {
  Q_OBJECT

 public:
  // The main program's "vtkTraining.dll" (an INI file), copied from the
  // program folder into the main program's data folder when missing there.
  static QString GetConfigFilePath();
  static QString GetServerAddr();
  static int GetPort();  // -1 when missing, 0 when not a number
  static QString GetCurrentVersion();
  static void SetCurrentVersion(const QString& version);
  // Transport settings shared with the main program.
  static bool GetAllowPlainHttp();
  static QString GetCaFile();
};

}  // namespace update
