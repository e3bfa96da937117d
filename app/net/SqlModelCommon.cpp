/*
 * Keeps account records in one table of a local database, with the password and the login token
 * sealed under a key from a separate file. The public operations go through Prepare, which creates
 * the table and opens the connection in the mode they need, 0 before reading and 1 before changing
 * rows. Table and column names become part of the SQL text, where placeholders cannot stand, so
 * they are compared with fixed names first; values are bound.
 */
#include "net/SqlModelCommon.h"

#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include "net/AccountSecret.h"
#include "net/DatabaseManager.h"

namespace {

// CreateTable accepts exactly this text, so a change to the columns has to be made here.
const char kAccountColumns[] = "ID integer PRIMARY KEY AUTOINCREMENT,account TEXT,passWord TEXT,loginToken TEXT";

bool IsStoreTable(const QString& name) { return name == QLatin1String(SqlModelCommon::kAccountTable); }

bool IsStoreColumn(const QString& key) {
  return key == QLatin1String(SqlModelCommon::kAccount) || key == QLatin1String(SqlModelCommon::kPassWord) ||
         key == QLatin1String(SqlModelCommon::kLoginToken);
}

// Gives a null string both for a column that is NULL and for a value that cannot be opened, so
// callers cannot tell the two apart. Column and account must be the ones the value was sealed
// with.
QString ClearOrAbsent(const QByteArray& key, const QVariant& value, const QString& column, const QString& account) {
  QString clear;
  if (value.isNull() || !AccountSecret::Open(key, value.toString(), column, account, &clear)) return QString();
  return clear;
}

}  // namespace

SqlModelCommon::SqlModelCommon() : m_manager(new DatabaseManager) {}
SqlModelCommon::~SqlModelCommon() { delete m_manager; }

SqlModelCommon& SqlModelCommon::GetInstance() {
  static SqlModelCommon instance;
  return instance;
}

QString SqlModelCommon::KeyFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/AccountKey.bin";
}

bool SqlModelCommon::CreateTable(const QString& name, const QString& columns) {
  if (!IsStoreTable(name) || columns != QLatin1String(kAccountColumns)) return false;
  m_manager->SetMode(1);
  if (!m_manager->OpenConnection()) return false;
  return m_manager->CreateTable(name, columns);
}

bool SqlModelCommon::CreateAccountTable(const QString& name) { return CreateTable(name, kAccountColumns); }

// Goes through table creation in mode 1 first, even for a read, then sets the mode the caller
// wants and opens the connection again. On false the callers stop before running any SQL.
bool SqlModelCommon::Prepare(const QString& name, int mode) {
  if (!CreateAccountTable(name)) return false;
  m_manager->SetMode(mode);
  return m_manager->OpenConnection();
}

// Reads the first row only. An empty map means a failure or no row; otherwise all three keys are
// present, though a secret may be null.
QMap<QString, QString> SqlModelCommon::QueryAccountInfo(const QString& name) {
  QMap<QString, QString> record;
  if (!Prepare(name, 0)) return record;
  QSqlQuery query(m_manager->Database());
  if (!query.exec(QString("SELECT account,passWord,loginToken FROM %1").arg(name)) || !query.next()) return record;
  // Needed before the secrets, since opening them takes the account as well.
  const QString account = query.value(0).toString();
  const QByteArray key = AccountSecret::LoadKey(KeyFilePath());
  record.insert(kAccount, account);
  record.insert(kPassWord, ClearOrAbsent(key, query.value(1), kPassWord, account));
  record.insert(kLoginToken, ClearOrAbsent(key, query.value(2), kLoginToken, account));
  return record;
}

// Rows are matched by account alone; the record's other fields play no part.
void SqlModelCommon::DeleteAccount(const QString& name, const QMap<QString, QString>& record) {
  if (!Prepare(name, 1)) return;
  QSqlQuery query(m_manager->Database());
  query.prepare(QString("DELETE FROM %1 WHERE account=:account").arg(name));
  query.bindValue(":account", record.value(kAccount));
  query.exec();
}

void SqlModelCommon::InsertAccount(const QString& name, const QMap<QString, QString>& record) {
  if (!Prepare(name, 1)) return;
  const QString account = record.value(kAccount);
  QByteArray key;
  // A record without secrets needs no key, so none is loaded or created for it.
  if (record.contains(kPassWord) || record.contains(kLoginToken)) {
    key = AccountSecret::LoadOrCreateKey(KeyFilePath());
    if (key.isEmpty()) return;  // never stored in clear instead
  }
  QSqlQuery query(m_manager->Database());
  query.prepare(
      QString("INSERT INTO %1 (account,passWord,loginToken) VALUES (:account,:passWord,:loginToken)").arg(name));
  if (record.contains(kAccount)) query.bindValue(":account", account);
  for (const char* column : {kPassWord, kLoginToken}) {
    if (!record.contains(column)) continue;
    const QString sealed = AccountSecret::Seal(key, record.value(column), column, account);
    // Leaves before exec, so a failed sealing adds no row at all, not one with a gap.
    if (sealed.isEmpty()) return;
    query.bindValue(QString(":") + column, sealed);
  }
  query.exec();
}

// True when at least one row meets all the conditions. The keys are checked before the database is
// opened, and an empty map is refused because WHERE would have nothing after it.
bool SqlModelCommon::RecordExists(const QString& name, const QMap<QString, QString>& conditions) {
  if (conditions.isEmpty()) return false;
  QStringList parts;
  for (auto it = conditions.cbegin(); it != conditions.cend(); ++it) {
    if (!IsStoreColumn(it.key())) return false;
    // The key serves as both column and placeholder: "account" gives "account=:account", and the
    // loop below binds its value under the same name.
    parts << QString("%1=:%2").arg(it.key(), it.key());
  }
  if (!Prepare(name, 0)) return false;
  QSqlQuery query(m_manager->Database());
  query.prepare(QString("SELECT COUNT(*) FROM %1 WHERE ").arg(name) + parts.join(" AND "));
  for (auto it = conditions.cbegin(); it != conditions.cend(); ++it) query.bindValue(":" + it.key(), it.value());
  if (!query.exec() || !query.next()) return false;
  int count = query.value(0).toInt();
  while (count <= 0 && query.next()) count = query.value(0).toInt();
  return count > 0;
}
