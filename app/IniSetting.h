#pragma once

#include <QObject>
#include <QString>

// Access to the two per-user settings files of the program:
//  - the main settings file "vtkTraining.dll" (an INI file, section "Setting")
//    in the per-user application-data folder, copied from the program folder
//    the first time it is missing;
//  - "Language.ini" in the per-user local application-data folder (interface
//    language and whether the user agreement was accepted), repaired whenever
//    a section, key or value is missing or invalid.
// Nothing is cached but the interface language (read once per file, and kept
// by SetLanguage and the file's repairs): every other call opens the file, so
// another process (the updater) may change it between calls. All members are
// static.
class IniSetting : public QObject {
  Q_OBJECT

 public:
  // Path of the user copy of the main settings file; copies the template from
  // the program folder first when the user copy is missing.
  static QString GetConfigFilePath();

  // Case server host name or address ("Setting/serverAddr", empty when unset).
  static QString GetServerAddr();
  static void SetServerAddr(const QString& addr);

  // Case server port ("Setting/port"): -1 when unset, 0 when not a number.
  static int GetPort();
  static void SetPort(int port);

  // Raw "workDir=" value as written in the file (no INI unescaping), empty when
  // there is none. Use GetWorkFolder() for the folder that holds the cases.
  static QString GetWorkDir();
  // Rewrites that one line in place (one atomic rewrite of the file); false,
  // and the file unchanged, for a value with a line break or a failed write.
  static bool SetWorkDir(const QString& dir);

  // Writes address, port and work folder in one opening of the file.
  static void SetServerSettings(const QString& addr, int port, const QString& workDir);

  // Installed version: the user copy's version up to its last "." followed by
  // the part after the template's last ".".
  static QString GetCurrentVersion();
  static void SetCurrentVersion(const QString& version);

  static QString GetLastVideoOutputDir();
  static void SetLastVideoOutputDir(const QString& dir);

  // Whether the web pages may be inspected through the web engine's remote
  // debugging port ("Setting/webEngineRemoteDebugging", off unless 1 or true).
  static bool GetWebEngineRemoteDebugging();
  // Whether the gum generator's debug outputs (Ctrl+G) may be written into
  // the case folder ("Developer/debugOutput", off unless 1).
  static bool GetDeveloperDebugOutput();

  // Interface language: 0 Chinese, 1 English, -1 no choice.
  static int GetLanguage();
  static void SetLanguage(int language);
  // Drops the kept language: the next lookup reads the file (after the file
  // was changed outside the program).
  static void ForgetLanguage();

  // 1 when the user accepted the user agreement, otherwise 0.
  static int GetUseHistoryType();
  static void SetUseHistoryType(int type);

  static void EnsureLanguageFile();
  static void EnsureUseHistoryTypeFile();
  static void WriteDefaultLanguageFile(const QString& path);

  static QString GetLanguageFilePath();

  // Folder that holds the case folders, from the work-folder rule: "Default"
  // and "/Molvra" mean the data folder + "/Molvra"; anything else is used as
  // it is; an empty value counts as "Default".
  static QString GetWorkFolder();

  // Object-storage upload URL ("Setting/uploadUrl"); empty when unset, which
  // means the case server's "objects/upload".
  static QString GetUploadUrl();
  static const char* const kUploadUrlKey;  // "Setting/uploadUrl"

  // Folder of the case with this id inside the work folder; empty (and an error
  // logged) when the id is not a safe case id.
  static QString GetCaseFolder(const QString& caseId);

  // Folder searched for the template "vtkTraining.dll"; the program folder
  // unless set (tests point it elsewhere). An empty text restores the default.
  static void SetTemplateFolder(const QString& folder);
  static QString GetTemplateFolder();

  static const char* const kConfigFileName;     // "vtkTraining.dll"
  static const char* const kDefaultServerAddr;  // written when the address is empty
  static const int kDefaultPort = 80;
  static const char* const kDefaultVersion;  // "1.01.009.0002"
};

// Start-up defaults: fills the address, port, work folder and version when the
// user copy lacks them. Call once after the Qt application exists.
void WriteDefaultSettings();
