/*
 * Opens the SQLite store and creates its tables. OpenConnection picks the connection by mode and
 * must succeed before CreateTable, which works on whichever connection was chosen last. Failed
 * table creation is shown in a message box, so CreateTable belongs on the GUI thread.
 */
#include "net/DatabaseManager.h"

#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>

QString DatabaseManager::DatabasePath() {
  const QString folder = QString("%1/Molvra").arg(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  return QString("%1/%2").arg(folder, "Molvra.dat");
}

bool DatabaseManager::OpenConnection() {
  const QString name = m_mode == 0 ? QStringLiteral("READ") : m_mode == 1 ? QStringLiteral("WRITE") : QString();
  // Any mode other than 0 and 1 gives an empty name and keeps the connection selected before.
  if (!name.isEmpty()) {
    if (QSqlDatabase::contains(name)) {
      m_database = QSqlDatabase::database(name);
    } else {
      m_database = QSqlDatabase::addDatabase("QSQLITE", name);
      QDir folder(QString("%1/Molvra").arg(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
      // SQLite creates a missing database file but not its folder.
      if (!folder.exists()) QDir().mkdir(folder.path());
      m_database.setDatabaseName(DatabasePath());
    }
  }
  return m_database.isOpen() || m_database.open();
}

bool DatabaseManager::CreateTable(const QString& name, const QString& columns) {
  if (m_database.tables(QSql::Tables).contains(name, Qt::CaseSensitive)) return true;
  QSqlQuery query(m_database);
  if (query.exec(QString("CREATE TABLE %1 (%2)").arg(name, columns))) return true;
  const QString error = query.lastError().text();
  QMessageBox::warning(nullptr, "Create table error", "Error: " + error, QMessageBox::Ok);
  qDebug() << "Create table error: " << error;
  return false;
}
