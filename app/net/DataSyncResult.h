#pragma once

#include <QObject>

// Counts of one sync, passed by reference with finishDataSync; listeners
// read it during the signal and keep no pointer to it.
class DataSyncResult : public QObject {
  Q_OBJECT

 public:
  explicit DataSyncResult(QObject* parent = nullptr) : QObject(parent) {}

  virtual void SetTotalCount(int count) { m_totalCount = count; }
  virtual int GetTotalCount() const { return m_totalCount; }
  virtual void SetSuccessCount(int count) { m_successCount = count; }
  virtual int GetSuccessCount() const { return m_successCount; }
  virtual void SetFailCount(int count) { m_failCount = count; }
  virtual int GetFailCount() const { return m_failCount; }
  void Reset() { m_totalCount = m_successCount = m_failCount = 0; }

 private:
  int m_totalCount = 0;
  int m_successCount = 0;
  int m_failCount = 0;
};
