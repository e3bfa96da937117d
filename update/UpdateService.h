#pragma once

#include <QList>
#include <QMainWindow>
#include <QThread>
#include <memory>

#include "DownloadResult.h"
#include "FileStat.h"

class QProgressBar;

namespace update {

class DownloadThread;

// The content of the update window: drives the incremental road (flag 1) or
// the installer road (flag 2) chosen at start-up. Files are first all fetched
// and checked, then all put in place; any failure keeps the installation as it
// was and ends with the failure box.
class UpdateService : public QMainWindow {
  Q_OBJECT

 public:
  explicit UpdateService(QWidget* parent = nullptr);
  ~UpdateService() override;

  void RequestUpdateFiles(const QString& version);
  // Checks every record's names and gives it its absolute target; false (and
  // nothing changed) when any record is refused.
  bool BuildLocalPaths(QList<FileStat>& records);
  void RequestInstaller(const QString& version);
  void InitProgress(int count);
  void TallyResults(const QList<FileStat>& failed);

  QProgressBar* ProgressBar() const { return m_progressBar; }
  const DownloadResult& Result() const { return m_result; }
  QString InstallFolder() const { return m_installFolder; }
  QString DownloadFolder() const { return m_downloadFolder; }

 signals:
  void startDownload(QList<update::FileStat> downloadFileList);
  void startDownloadDesktopApp(update::FileStat downloadFile);

 public slots:
  void onDownloadFinished(QList<update::FileStat> downloadList);
  void onProgressBarRefreshed();
  void onDownloadFileProgressBarRefreshed(qint64 precent);
  void onDownloadFileFinished(bool success, update::FileStat downloadFile);

 private:
  void BuildForm();
  void ConnectWorker();
  void StartRoad();
  // Stops the worker thread, then ends the event loop with `status`.
  void Finish(int status);

  QProgressBar* m_progressBar = nullptr;
  QString m_version;
  QString m_installFolder;
  QString m_downloadFolder;
  QThread m_thread;
  std::shared_ptr<DownloadThread> m_downloadThread;
  DownloadResult m_result;
  QList<FileStat> m_records;  // the current incremental run
};

}  // namespace update
