#pragma once

#include <QObject>

// Counts the local event loops in which the GUI thread waits (a server call,
// a pause between retries). Clicks are still handled inside them, so a window
// may be asked to go while a call of its own waits below on the stack: whoever
// deletes windows does so only when no wait runs (see MainPageDialog).
class LocalWait : public QObject {
  Q_OBJECT

 public:
  static LocalWait* Instance();
  // A wait of the GUI thread runs.
  static bool Active();

 signals:
  // The last running wait of the GUI thread returned.
  void allEnded();

 private:
  friend class LocalWaitScope;
  LocalWait() = default;
  int m_depth = 0;
};

// Counts one wait while it lives; waits of other threads are not counted.
class LocalWaitScope {
 public:
  LocalWaitScope();
  ~LocalWaitScope();
  LocalWaitScope(const LocalWaitScope&) = delete;
  LocalWaitScope& operator=(const LocalWaitScope&) = delete;

 private:
  bool m_counted = false;
};
