#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class DatabaseManager;

// The one remembered account (table "AccountInfo"): the account in clear,
// the password and login token sealed with AccountSecret. Records travel as
// maps from column name to clear text. Only the store's own table and
// column names reach SQL text; any other is refused and values are always
// bound. GUI thread only.
class SqlModelCommon : public QObject {
 public:
  static constexpr char kAccountTable[] = "AccountInfo";
  static constexpr char kAccount[] = "account";
  static constexpr char kPassWord[] = "passWord";
  static constexpr char kLoginToken[] = "loginToken";

  static SqlModelCommon& GetInstance();

  bool CreateAccountTable(const QString& name);
  bool CreateTable(const QString& name, const QString& columns);
  // The first row, secrets made clear; a secret that does not open is left
  // out, so the caller gets the account alone. Empty when nothing is stored.
  QMap<QString, QString> QueryAccountInfo(const QString& name);
  // Removes every row of the record's account.
  void DeleteAccount(const QString& name, const QMap<QString, QString>& record);
  // A missing entry leaves its column NULL; a secret that cannot be sealed
  // is not stored at all.
  void InsertAccount(const QString& name, const QMap<QString, QString>& record);
  // False for an empty map and for keys that are no column of the store.
  bool RecordExists(const QString& name, const QMap<QString, QString>& conditions);

  // The key file beside the program's other per-user files.
  static QString KeyFilePath();

  ~SqlModelCommon() override;
  SqlModelCommon(const SqlModelCommon&) = delete;
  SqlModelCommon& operator=(const SqlModelCommon&) = delete;

 private:
  SqlModelCommon();
  bool Prepare(const QString& name, int mode);

  DatabaseManager* m_manager;
};
