#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <string>

// Process-wide record of the calls that reach the workbench's placeholder
// panels, so the window's side of a flow can be checked before the panels do
// their own work. Recording is off until a caller switches it on.
//
//   PanelTraceStart();
//   ... drive the main window ...
//   PanelTraceLog();  // {"TreatmentPlayWidget::UpdateArchVisible(2)", ...}
void PanelTraceStart();
void PanelTraceStop();
QStringList PanelTraceLog();
void PanelTraceRecord(const QString& entry);

namespace panel_trace_detail {
inline QString Text(bool value) { return value ? "true" : "false"; }
inline QString Text(int value) { return QString::number(value); }
inline QString Text(double value) { return QString::number(value); }
inline QString Text(const QString& value) { return value; }
inline QString Text(const std::string& value) { return QString::fromStdString(value); }
inline QString Text(const QStringList& value) { return "[" + value.join(",") + "]"; }
inline QString Text(const QVariantMap& value) { return "{" + QStringList(value.keys()).join(",") + "}"; }
inline QString Text(const std::map<int, double>& value) { return QString("map[%1]").arg(value.size()); }
template <typename T>
QString Text(const T& value) {
  return QString::number(static_cast<int>(value));
}
}  // namespace panel_trace_detail

template <typename... Args>
void PanelTrace(const char* what, const Args&... args) {
  QStringList parts;
  (parts << ... << panel_trace_detail::Text(args));
  PanelTraceRecord(QString(what) + "(" + parts.join(",") + ")");
}
