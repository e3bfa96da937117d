#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

// The connection of the remembered-account store: "Molvra.dat" in the
// documents folder's "Molvra", through the SQLite connections "READ"
// (mode 0) and "WRITE" (mode 1), each added once per process.
class DatabaseManager : public QObject {
 public:
  DatabaseManager() = default;

  void SetMode(int mode) { m_mode = mode; }
  int Mode() const { return m_mode; }
  // Selects the connection of the mode and makes sure it is open.
  bool OpenConnection();
  // Creates the table on the current connection unless it exists; the
  // caller passes names of its own, never outside text.
  bool CreateTable(const QString& name, const QString& columns);
  QSqlDatabase Database() const { return m_database; }

  static QString DatabasePath();

 private:
  QSqlDatabase m_database;
  int m_mode = 0;
};
