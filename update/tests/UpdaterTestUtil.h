/*
 * Lets tests run the updater's code without starting programs, opening folders or waiting for a
 * user. SeamScope redirects the install folder, the launcher and the folder opener for its
 * lifetime, while BoxAnswerer clicks through modal boxes from a timer and so needs a running event
 * loop. The free functions prepare settings and files beforehand and read a folder tree back for
 * comparison. Settings go to the path IniSetting gives, which depends on the application name, so
 * that name must be set first.
 */
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "update/IniSetting.h"
#include "update/UpdaterSeams.h"
#include "platform/ProcessLauncher.h"
#include "widgets/MessageBoxFramelessWidget.h"

namespace update::test {

// Records the programs the updater would start.
class RecordingLauncher : public molvra::platform::ProcessLauncher {
 public:
  // Reports success without starting anything, so the caller goes on as after a real start.
  // Programs add up in started, but only the latest call's arguments are kept.
  bool StartDetached(const QString& program, const QStringList& arguments, bool) override {
    started.append(program);
    lastArguments = arguments;
    return true;
  }
  QStringList started;
  QStringList lastArguments;
};

// Answers every message box the updater shows (confirm or cancel) and keeps
// the texts it showed.
class BoxAnswerer {
 public:
  // `screenshot`: where the first box is saved before it is answered.
  explicit BoxAnswerer(bool confirm, QString screenshot = QString())
      : m_confirm(confirm), m_screenshot(std::move(screenshot)) {
    m_timer.setInterval(20);
    // A modal box blocks its caller in a nested event loop where this timer still fires, so the
    // answerer must exist before the box opens. The timer is a member, so the connection ends with
    // the object.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
    m_timer.start();
  }
  QStringList texts;  // every label text of every box, in order
  QImage shot;        // the first box, when asked for

 private:
  void Answer() {
    auto* box = qobject_cast<MessageBoxFramelessWidget*>(QApplication::activeModalWidget());
    // No box is open yet, or another kind of window is active; the next tick looks again.
    if (!box) return;
    QString shown;
    for (const QLabel* label : box->findChildren<QLabel*>()) shown += label->text() + "\n";
    texts.append(shown);
    // The text was appended just above, so a size of 1 means the first box. The picture is taken
    // before the click, which may close the box.
    if (!m_screenshot.isEmpty() && texts.size() == 1) {
      shot = box->grab().toImage();
      shot.save(m_screenshot);
    }
    if (m_confirm) {
      box->slot_ok_clicked();
    } else {
      box->slot_cancel_clicked();
    }
  }
  bool m_confirm;
  QString m_screenshot;
  QTimer m_timer;
};

// The seams pointed at the test, and back when it ends.
struct SeamScope {
  // The launcher pointer and the captured this both refer to this object, so it must stay where it
  // is until its destructor runs.
  explicit SeamScope(const QString& installFolder) {
    SetInstallFolder(installFolder);
    SetLauncher(&launcher);
    SetFolderOpener([this](const QUrl& url) {
      openedFolders.append(url);
      return true;
    });
  }
  // Resets to empty and null, not to earlier values, so scopes must not be nested: the inner one's
  // end would also undo the outer one.
  ~SeamScope() {
    SetInstallFolder(QString());
    SetLauncher(nullptr);
    SetFolderOpener(nullptr);
  }
  RecordingLauncher launcher;
  QList<QUrl> openedFolders;
};

inline void WriteSettings(const QMap<QString, QVariant>& values) {
  const QString path = IniSetting::GetConfigFilePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSettings settings(path, QSettings::IniFormat);
  // Drops what earlier tests wrote, so the file ends up with exactly these values. A key such as
  // "Setting/port" is stored as port in the section [Setting], and QSettings writes it out at the
  // latest when it is destroyed on return.
  settings.clear();
  for (auto it = values.begin(); it != values.end(); ++it) settings.setValue(it.key(), it.value());
}

// Creates missing parent folders and replaces existing content; a short write counts as failure.
inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives the same empty result as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `folder` (relative path -> bytes).
inline QMap<QString, QByteArray> Snapshot(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDir root(folder);
  std::function<void(const QString&)> walk = [&](const QString& path) {
    for (const QFileInfo& info :
         QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
      if (info.isDir()) {
        // Folders get their own entry with a trailing slash, so an empty folder is seen and
        // "c.dll/" cannot be mistaken for a file c.dll.
        files.insert(root.relativeFilePath(info.filePath()) + "/", QByteArray());
        walk(info.filePath());
      } else {
        files.insert(root.relativeFilePath(info.filePath()), ReadBytes(info.filePath()));
      }
    }
  };
  walk(folder);
  return files;
}

}  // namespace update::test
