/*
 * Keeps one process-wide list that starting a trace empties and stopping it leaves readable,
 * without any locking.
 */
#include "PanelTrace.h"

namespace {
bool recording = false;
QStringList& Log() {
  static QStringList log;
  return log;
}
}  // namespace

void PanelTraceStart() {
  Log().clear();
  recording = true;
}

void PanelTraceStop() { recording = false; }

QStringList PanelTraceLog() { return Log(); }

void PanelTraceRecord(const QString& entry) {
  if (recording) Log().append(entry);
}
