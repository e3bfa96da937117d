#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One start of a program that prints "shown" once its window is shown:
// milliseconds from starting it until it printed that, -1 when it showed
// nothing within a minute. Shared by the start-up timer and the start-up
// bench.
inline double TimeStartToShown(const QString& program, const QStringList& arguments,
                               const QProcessEnvironment& environment) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setProcessEnvironment(environment);
  QElapsedTimer clock;
  clock.start();
  child.start(program, arguments);
  bool shown = false;
  while (!shown && child.waitForReadyRead(60000)) shown = child.readAll().contains("shown");
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  child.waitForFinished(10000);
  return shown ? ms : -1.0;
}

// The children keep their settings and data folder in a scratch home.
inline QProcessEnvironment ScratchHomeEnvironment(const QString& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home);
  environment.insert("XDG_CONFIG_HOME", home + "/.config");
  environment.insert("XDG_DATA_HOME", home + "/.local/share");
  environment.insert("MOLVRA_DATA_ROOT", home);
  return environment;
}
