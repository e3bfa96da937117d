/*
 * Keeps three plain counters that a caller sets and reads back. The setters overwrite rather than
 * add, nothing checks that success and fail sum to the total, and Reset returns all three to zero.
 */
#pragma once

#include <QObject>

namespace update {

// The counters of one incremental run.
class DownloadResult : public QObject {
  Q_OBJECT

 public:
  explicit DownloadResult(QObject* parent = nullptr) : QObject(parent) {}
  void Reset() { m_total = m_success = m_fail = 0; }
  void SetTotalCount(int count) { m_total = count; }
  int GetTotalCount() const { return m_total; }
  void SetSuccessCount(int count) { m_success = count; }
  int GetSuccessCount() const { return m_success; }
  void SetFailCount(int count) { m_fail = count; }
  int GetFailCount() const { return m_fail; }

 private:
  int m_total = 0;
  int m_success = 0;
  int m_fail = 0;
};

}  // namespace update
