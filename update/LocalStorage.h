#pragma once

#include <QObject>
#include <QString>

namespace update {

// Carries the version and the update flag from start-up to the update service.
class LocalStorage : public QObject {
  Q_OBJECT

 public:
  static LocalStorage& GetInstance();
  void SetVersion(const QString& version) { m_version = version; }
  QString GetVersion() const { return m_version; }
  void SetUpdateFlag(int flag) { m_updateFlag = flag; }
  int GetUpdateFlag() const { return m_updateFlag; }
  // The command line's length, program name included: the exit status after a
  // confirmed no-update box.
  void SetArgumentCount(int count) { m_argumentCount = count; }
  int GetArgumentCount() const { return m_argumentCount; }

 private:
  LocalStorage() = default;
  QString m_version;
  int m_updateFlag = 0;
  int m_argumentCount = 1;
};

}  // namespace update
