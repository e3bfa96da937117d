/*
 * Shows modal message boxes and turns the outcome into the process's exit status. The Show
 * functions choose the texts and hand them to AskBox, which blocks until the box is closed. Only a
 * confirmed box starts the main program or opens a folder. In the update and installer boxes the
 * status tells how the work ended, whichever button was pressed; in the no-update box it depends
 * on the answer.
 */
#include "UpdateBoxes.h"

#include <QDebug>
#include <QUrl>

#include "UpdaterSeams.h"
#include "widgets/MessageBoxFramelessWidget.h"

namespace update {
namespace {

// Filled by position in the calls below, so the order of the fields matters.
struct BoxTexts {
  QString title;
  QString content;
  QString submit;  // empty: the box's default
  QString cancel;
};

bool AskBox(const BoxTexts& texts) {
  MessageBoxFramelessWidget box;
  box.setFixedSize(480, 240);
  box.SetTitle(texts.title);
  box.SetTitleBold(true);
  box.SetContent(texts.content);
  // ShowNoUpdateBox passes empty labels and so keeps the box's own button texts.
  if (!texts.submit.isEmpty()) box.SetSubmitButtonText(texts.submit);
  if (!texts.cancel.isEmpty()) box.SetCancelButtonText(texts.cancel);
  box.SetCancelButtonVisible(true);
  // Only a result of 1 is a confirmation; any other way of closing the box counts as a no.
  return box.exec() == 1;
}

const QString kNote = QString::fromUtf8("提示note");
const QString kOpen = QString::fromUtf8("打开open");
const QString kClose = QString::fromUtf8("关闭close");

}  // namespace

int ShowNoUpdateBox(int argumentCount, bool checkFailed) {
  const QString content = checkFailed
                              ? QString::fromUtf8("无法检查更新，将为您打开Molvra AI主应用 could not check for updates")
                              : QString::fromUtf8("软件没有可用的更新，将为您打开Molvra AI主应用");
  if (!AskBox({QString::fromUtf8("提示"), content, QString(), QString()})) return 0;
  StartMainProgram();
  return argumentCount;
}

int ShowUpdatedBox() {
  if (AskBox({kNote,
              QString::fromUtf8("软件已经更新成功，将为您打开Molvra AI应用.software updated successfully, opening "
                                "Molvra AI."),
              kOpen, kClose})) {
    StartMainProgram();
  }
  return kExitUpdated;
}

int ShowUpdateFailedBox() {
  if (AskBox({kNote, QString::fromUtf8("更新失败，已保留当前版本 update failed, the current version was kept"), kOpen,
              kClose})) {
    StartMainProgram();
  }
  // Stays the failure status even when the main program was started.
  return kExitFailed;
}

int ShowInstallerReadyBox(const QString& installerPath) {
  if (AskBox({kNote,
              QString::fromUtf8("软件安装包已经下载就绪，请您先卸载以前安装的版本，然后安装新版本.software installer "
                                "downloaded, uninstall the old version first, then install the new one."),
              kOpen, kClose})) {
    qDebug() << QString("current app running Path:%1").arg(installerPath);
    // Cuts off the file name, so "C:/Downloads/setup.exe" opens "C:/Downloads". The path needs
    // forward slashes, which UpdateService sees to when it sets its download folder.
    OpenFolder(QUrl::fromLocalFile(installerPath.left(installerPath.lastIndexOf('/'))));
  }
  return kExitUpdated;
}

int ShowInstallerFailedBox() {
  if (AskBox({kNote, QString::fromUtf8("安装包下载失败 installer download failed"), kOpen, kClose})) StartMainProgram();
  return kExitFailed;
}

}  // namespace update
