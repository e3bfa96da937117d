// The case list's actions: the context menu (delete, re-segmentation), the
// two buttons of the operation column and the new-case button.
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QTableView>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "SessionStore.h"
#include "SharedHelpers.h"
#include "WorkbenchLog.h"
#include "WorkbenchMessageBox.h"
#include "cases/ConfirmForProductionFramelessWidget.h"
#include "cases/CreateOptionFramelessWidget.h"
#include "cases/OperateReasonFramelessWidget.h"
#include "cases/OperateReasonWidget.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListWidget.h"
#include "cases/SubmitForProductionFramelessWidget.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "net/SyncCommonMethod.h"
#include "widgets/PopupTitleBarWidget.h"

namespace {

QString Warning() { return WorkbenchText("warning", "警告"); }
QString Note() { return WorkbenchText("note", "提示"); }

// Callers can vary the English wording; the Chinese text is the same for all.
void NoAccess(const char* english = "No access") {
  ShowWorkbenchMessage(Warning(), WorkbenchText(english, "您没有权限进行此操作"), false);
}

// The message comes from the shared request object, so call this straight after the failed
// request, before another one can replace the error.
void RequestFailed() { ShowWorkbenchMessage(Warning(), NetworkRequestFrame::GetInstance()->GetErrorMessage(), false); }

// Any result other than 1 counts as a refusal.
bool Confirmed(const QString& title, const QString& text) { return ShowWorkbenchMessage(title, text, true) == 1; }

// One chooser is shared by all lists, created on first use. While it is empty, SelectStlFile opens
// the normal file dialog.
PatientListWidget::StlFileChooser& Chooser() {
  static PatientListWidget::StlFileChooser chooser;
  return chooser;
}

template <typename Dialog>
void CentreOnScreen(Dialog& dialog) {
  // The dialog needs its final size before this call. On a screen 1920 wide, a dialog of 480 lands
  // at x = (1920 - 480) / 2 = 720.
  const QRect screen = QApplication::primaryScreen()->geometry();
  dialog.move((screen.width() - dialog.width()) / 2, (screen.height() - dialog.height()) / 2);
}

// Works for an index whose display value is the whole record; any other value that cannot be
// converted gives a default record.
PatientListData RecordOf(const QModelIndex& index) { return index.data(Qt::DisplayRole).value<PatientListData>(); }

}  // namespace

void PatientListWidget::SetStlFileChooser(StlFileChooser chooser) { Chooser() = std::move(chooser); }

// Looks up the permission tied to a status for the first or second button. An unlisted status
// gives an empty string, which callers must treat separately from a permission the user lacks.
QString PatientListWidget::ActionJudge(const QString& status, bool first) const {
  const CaseActionMaps maps = SessionStore::GetInstance().GetCaseActionMaps();
  return first ? std::get<2>(maps).value(status) : std::get<3>(maps).value(status);
}

QString PatientListWidget::ActionTips(const QString& status, bool first) const {
  const CaseActionMaps maps = SessionStore::GetInstance().GetCaseActionMaps();
  return first ? std::get<4>(maps).value(status) : std::get<5>(maps).value(status);
}

void PatientListWidget::onContextMenuClicked(QPoint point) {
  const QModelIndex index = m_tableView->indexAt(point);
  if (!index.isValid()) return;
  // The menu actions carry no argument, so the row is kept here for the slots to read.
  m_contextMenuRow = index.row();
  QMenu menu(m_tableView);
  menu.setObjectName("contextMenu");
  menu.setStyleSheet(
      "QMenu#contextMenu{font-size:13px;background-color:#FFFFFF;}"
      "QMenu::item{padding:8px 20px;background-color:transparent;}"
      "QMenu::item:selected{padding:8px 20px;background-color:#D8D8D8;}");
  menu.addAction(WorkbenchText("delete", "删除病例"), this, &PatientListWidget::onDeleteCaseClicked);
  menu.addAction(WorkbenchText("re-segmentation (STL files remain)", "重新分牙(不更换STL文件)"), this,
                 &PatientListWidget::onResetCaseClicked);
  menu.addAction(WorkbenchText("re-segmentation (STL files re-upload)", "重新分牙(更换STL文件)"), this,
                 &PatientListWidget::onResetCaseStlClicked);
  // exec blocks until the menu closes, which is why the menu can live on the stack.
  menu.exec(QCursor::pos());
}

// Checks run from the server's verdict through permission and restart count to the user's consent,
// and the case is removed only after all of them pass.
void PatientListWidget::onDeleteCaseClicked() {
  // A copy, so the id stays the same even if the model's rows change while messages are open.
  const PatientListData record = m_model->GetCase(m_contextMenuRow);
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // The reply is parsed only after a successful request. A failed request therefore also counts as
  // not deletable and ends in the same message.
  const bool deletable =
      front->Request(ServerApi::WithCaseId(ServerApi::kCheckCaseDelete, record.caseId), REQUEST_GET) &&
      GenerateJson::ParseDataVariant(front->GetReplyData()).toBool();
  if (!deletable) {
    ShowWorkbenchMessage(
        Warning(),
        WorkbenchText("Can't be deleted due to the case was submitted to design center.", "当前状态不能删除病例"),
        false);
    return;
  }
  if (!SessionStore::GetInstance().HasPermission("deleteCaseBtn")) return NoAccess();
  // A case restarted at least once is refused even if the server check and the permission passed.
  if (record.refetchCount > 0) {
    ShowWorkbenchMessage(
        Warning(), WorkbenchText("the patient cannot be deleted after reseted", "重启的病例不能进行删除操作"), false);
    return;
  }
  if (!Confirmed(WorkbenchText("warning", "提示"),
                 WorkbenchText("Are you sure to delete the case?", "您确定要删除当前病例？")))
    return;
  if (!front->Request(ServerApi::WithCaseId(ServerApi::kRemoveCase, record.caseId), REQUEST_DELETE))
    return RequestFailed();
  if (ShowWorkbenchMessage(Warning(), WorkbenchText("case deleted successfully", "您成功删掉了此条病例"), false) == 1)
    ReloadCurrentTab();
}

namespace {

// The designer may re-segment their own case in 15 and 18; anyone else needs
// the manager's permission too, in any status.
bool MayResegment(const PatientListData& record, const char* permission) {
  const SessionStore& session = SessionStore::GetInstance();
  // The designer's branch is final: a designer who also holds the manager's permission is still
  // limited to statuses 15 and 18 for their own case.
  if (session.GetUserInfo().id == record.designer)
    return session.HasPermission(permission) && (record.caseStatus == 15 || record.caseStatus == 18);
  return session.HasPermission("manageSeparateTeethBtn") && session.HasPermission(permission);
}

}  // namespace

void PatientListWidget::onResetCaseClicked() {
  const PatientListData record = m_model->GetCase(m_contextMenuRow);
  if (!MayResegment(record, "reSplitNoStlBtn")) return NoAccess();
  if (!Confirmed(WorkbenchText("warning", "提示"),
                 WorkbenchText("Are you sure to re-segment teeth?", "确定要进行重新分牙吗(不更换STL文件)")))
    return;
  m_currentCaseId = record.caseId;
  // The last path part tells the server whether the scans change: "0" here, "1" in FinishNewScans.
  // The request precedes the folder removal, so a refusal leaves the local files in place.
  if (!NetworkRequestFrame::GetInstance()->Request(ServerApi::Path(ServerApi::kCaseReSplit, {record.caseId, "0"}),
                                                   REQUEST_DELETE))
    return RequestFailed();
  CheckAndStoreCase(record, m_contextMenuRow);
  RemoveCaseFolder(record.caseId);
  ReloadCurrentTab();
  ShowWorkbenchMessage(Note(), WorkbenchText("re-segmatation done (STL unchanged)", "重新提交分牙已成功(不更换STL)"),
                       false);
}

void PatientListWidget::onResetCaseStlClicked() {
  const PatientListData record = m_model->GetCase(m_contextMenuRow);
  if (!MayResegment(record, "reSplitChangeStlBtn")) return NoAccess();
  if (!Confirmed(WorkbenchText("warning", "提示"), WorkbenchText("Are you sure to segment teeth (replace STL file)?",
                                                                 "确定要进行重新分牙吗(更换STL文件)")))
    return;
  // Both scans are chosen before anything changes on the server or on disk:
  // a cancelled choice must leave the case as it was.
  const QString upper = SelectStlFile(this, 0, ".");
  // Besides a cancelled choice, this catches a path that names a folder or a file that no longer
  // exists.
  if (upper.isEmpty() || !QFileInfo(upper).isFile()) {
    qCInfo(lcWorkbench) << "re-segmentation with new scans: no upper scan chosen, nothing done";
    return;
  }
  // The second choice starts in the folder of the first: after /scans/a/upper.stl it opens
  // /scans/a.
  const QString lower = SelectStlFile(this, 1, QFileInfo(upper).absolutePath());
  if (lower.isEmpty() || !QFileInfo(lower).isFile()) {
    qCInfo(lcWorkbench) << "re-segmentation with new scans: no lower scan chosen, nothing done";
    return;
  }
  // The server hears of the new scans only once both are stored.
  ReplaceStlAndUpload(record, m_contextMenuRow, upper, lower);
}

namespace {

void NewScansFailed(const char* english, const char* chinese) {
  ShowWorkbenchMessage("Error", WorkbenchText(english, chinese), false);
}

// A free name beside the case folder for the folder it replaces.
QString BackupFolderFor(const QString& folder) {
  QString backup = folder + ".before-new-scans";
  // Counts up until a name is free: if "C1.before-new-scans" exists, "C1.before-new-scans-2" is
  // tried, then "-3". An earlier backup is thus not overwritten.
  for (int n = 2; QFileInfo::exists(backup); ++n) backup = QString("%1.before-new-scans-%2").arg(folder).arg(n);
  return backup;
}

}  // namespace

// Sets the old folder aside, copies both scans into a new one and starts the upload. True means
// only that the upload has started; the outcome is handled in FinishNewScans. Failures after the
// folder was set aside go through RestoreCaseFolder.
bool PatientListWidget::ReplaceStlAndUpload(const PatientListData& record, int row, QString upperStl,
                                            QString lowerStl) {
  const QString caseId = record.caseId;
  // A set m_newScans marks a replacement in progress, so a second one cannot overwrite its backup
  // path. The id is checked before a folder path is built from it.
  if (m_newScans || m_dataSync.IsBusy() || !IsValidCaseId(caseId)) {
    NewScansFailed("the new scans could not be uploaded now, please try again later; the case was left as it was.",
                   "新的STL文件暂时无法上传，请稍后再试；病例保持原样。");
    return false;
  }
  NewScans scans;
  scans.record = record;
  scans.row = row;
  scans.folder = SyncCommonMethod::GetCaseFolderPath(caseId);
  // The old folder waits beside the new one until the server took the scans.
  if (QFileInfo(scans.folder).isDir()) {
    scans.backup = BackupFolderFor(scans.folder);
    // If this rename fails, m_newScans is still empty and the old folder is where it was, so
    // nothing has to be restored.
    if (!QDir().rename(scans.folder, scans.backup)) {
      NewScansFailed("the case folder could not be set aside; the case was left as it was.",
                     "病例文件夹无法移开；病例保持原样。");
      return false;
    }
  }
  // Both members must be set before the copies: RestoreCaseFolder does nothing without m_newScans,
  // and CopyStlIntoCaseFolder builds its target from m_currentCaseId.
  m_newScans = scans;
  m_currentCaseId = caseId;
  if (!CopyStlIntoCaseFolder(upperStl, 0) || !CopyStlIntoCaseFolder(lowerStl, 1)) {
    RestoreCaseFolder();
    NewScansFailed("the new scans could not be copied into the case folder; the case was left as it was.",
                   "新的STL文件无法复制到病例文件夹；病例保持原样。");
    return false;
  }
  m_dataSync.SetSyncFileType(3);
  m_dataSync.SetSyncType(1);
  if (m_dataSync.StartDataSync(caseId, {})) return true;
  RestoreCaseFolder();
  NewScansFailed(
      "the upload of the new scans could not be started, please try again later; the case was left as it "
      "was.",
      "新的STL文件未能开始上传，请稍后再试；病例保持原样。");
  return false;
}

// Decides the fate of the two folders after the upload. It must run while m_newScans is set, since
// it reads it at once.
void PatientListWidget::FinishNewScans(const DataSyncResult& result) {
  // Copied because the member is cleared below while the record and backup path are still needed.
  const NewScans scans = *m_newScans;
  // Both scans must be stored before the server re-segments with them.
  if (result.GetFailCount() != 0 || result.GetSuccessCount() < 2) {
    RestoreCaseFolder();
    // A retired list still restores the folder but shows no message. The count is raised to at
    // least 1: with one scan stored and no failure reported, the upload is still incomplete and
    // the text says 1, not 0.
    if (!m_retired)
      ShowMessage("Error", QString("file synchronization failed: %1").arg(std::max(result.GetFailCount(), 1)));
    return;
  }
  if (!NetworkRequestFrame::GetInstance()->Request(ServerApi::Path(ServerApi::kCaseReSplit, {scans.record.caseId, "1"}),
                                                   REQUEST_DELETE)) {
    // The backup still exists at this point, so a refusal by the server can be undone on disk.
    RestoreCaseFolder();
    if (!m_retired) RequestFailed();
    return;
  }
  // From here the new folder is the valid one; with the member cleared, a later RestoreCaseFolder
  // can no longer remove it. A backup that cannot be deleted is only logged, as the server has
  // already taken the scans.
  m_newScans.reset();
  if (!scans.backup.isEmpty() && !QDir(scans.backup).removeRecursively())
    qCWarning(lcWorkbench) << "new scans: the old case folder could not be removed:" << scans.backup;
  // The disk work is finished by now; what follows concerns the visible list.
  if (m_retired) return;
  CheckAndStoreCase(scans.record, scans.row);
  ShowMessage("Notice", "Tooth segmentation has been resubmitted successfully (STL has been replaced).");
  ReloadCurrentTab();
}

// Undoes a replacement: removes the new folder and renames the backup back. The member is cleared
// first, so a second call does nothing.
void PatientListWidget::RestoreCaseFolder() {
  if (!m_newScans) return;
  const NewScans scans = *m_newScans;
  m_newScans.reset();
  // The new folder has to go first, because the rename needs its name to be free.
  if (QFileInfo::exists(scans.folder) && !QDir(scans.folder).removeRecursively())
    qCWarning(lcWorkbench) << "new scans: the new case folder could not be removed:" << scans.folder;
  // An empty backup path means the case had no folder before, so removing the new one is enough.
  // If the rename fails, the old files remain under the backup name given in the log.
  if (!scans.backup.isEmpty() && !QDir().rename(scans.backup, scans.folder))
    qCWarning(lcWorkbench) << "new scans: the old case folder could not be put back from" << scans.backup;
}

// Jaw 0 asks for the upper scan and 1 for the lower; any other value returns an empty path, which
// callers read as a cancelled choice.
QString PatientListWidget::SelectStlFile(QWidget* parent, int jaw, QString startFolder) {
  QString title;
  if (jaw == 0)
    title = tr("please select upper STL file");
  else if (jaw == 1)
    title = tr("please select lower STL file");
  else
    return QString();
  if (Chooser()) return Chooser()(parent, title, startFolder);
  return QFileDialog::getOpenFileName(parent, title, startFolder, "Stl(*.stl)");
}

// Copies one scan into the folder of m_currentCaseId, so that member must be set first. An empty
// source counts as success with nothing to copy.
bool PatientListWidget::CopyStlIntoCaseFolder(QString source, int jaw) {
  if (source.isEmpty()) return true;
  const QString folder = SyncCommonMethod::GetCaseFolderPath(m_currentCaseId);
  // The id is tested before mkpath, so an invalid one creates no folder.
  if (!IsValidCaseId(m_currentCaseId) || !QDir().mkpath(folder)) return false;
  // Jaw 0 becomes s0.stl and any other value x0.stl.
  const QString target = QString("%1/%2").arg(folder, jaw == 0 ? "s0.stl" : "x0.stl");
  // QFile::copy does not overwrite, so an existing target makes this fail; ReplaceStlAndUpload
  // moves the old folder away beforehand.
  if (!QFile::copy(source, target)) {
    qDebug() << "copy failed" << source << target;
    return false;
  }
  // Going through whole seconds drops the milliseconds: 12.345 s becomes 12 s.
  const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
  QFile copied(target);
  // The file must be open for its time to be set. If that fails, the whole copy is reported as
  // failed although the file exists.
  const bool stamped = copied.open(QIODevice::ReadWrite) && copied.setFileTime(now, QFileDevice::FileModificationTime);
  qDebug() << now.date() << now.time() << target << (stamped ? "modify time successfully" : "modify time failed");
  return stamped;
}

void PatientListWidget::RemoveCaseFolder(QString caseId) {
  if (!IsValidCaseId(caseId)) {
    qCWarning(lcWorkbench) << "RemoveCaseFolder: not a case id, nothing removed";
    return;
  }
  const QString path = SyncCommonMethod::GetCaseFolderPath(caseId);
  const QFileInfo folder(path);
  // A canonical path has links and ".." resolved and is empty when the path does not exist, so a
  // missing work folder stops the removal. With the work folder /w, /w/C1 passes the test below
  // and /w/a/C1 does not.
  const QString work = QFileInfo(SyncCommonMethod::GetWorkFolderPath()).canonicalFilePath();
  // A link could lead anywhere: only a real folder directly in the work folder.
  if (!folder.exists() || folder.isSymLink() || !folder.isDir() || work.isEmpty() ||
      QFileInfo(folder.canonicalFilePath()).path() != work || folder.canonicalFilePath() == work) {
    // A folder that is simply absent is no cause for a warning; this logs the refused ones.
    if (folder.exists() || folder.isSymLink())
      qCWarning(lcWorkbench) << "RemoveCaseFolder: not a case folder of the work folder, nothing removed";
    return;
  }
  QDir(path).removeRecursively();
}

void PatientListWidget::onOpenCreateCaseWidget() {
  // An empty id opens the widget without an existing case; onConfirmOfStatus sends the same signal
  // with an id to complete one.
  emit triggerOpenCreateCaseWidget(QString());
  if (SessionStore::GetInstance().HasPermission("newCaseBtn")) emit triggerCloseParent();
}

void PatientListWidget::OpenReasonDialog(const QString& caseId, const QString& status, bool rejection) {
  // show returns at once, so the dialog lives on the heap and deletes itself on closing.
  auto* dialog = new OperateReasonFramelessWidget;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The title is the tip of the button that was pressed: the first button approves, the second
  // rejects.
  dialog->GetTitleBar()->SetTitle(ActionTips(status, !rejection));
  dialog->SetCaseId(caseId);
  dialog->GetReasonWidget()->SetReasonType(rejection);
  CentreOnScreen(*dialog);
  const int s = status.toInt();
  // The status at opening time picks the request: 20 goes to SendCaseTpAudit with 1, the others to
  // SendReviewCaseTp with 0 for a rejection or 1 for an approval. Rejecting in 32, for example,
  // sends 0. With this list as context, the connection ends when the list is destroyed.
  connect(dialog, &OperateReasonFramelessWidget::triggerOnReasonSended, this,
          [this, s, rejection](QString id, QString reason) {
            if (s == 20)
              SendCaseTpAudit(id, 1, reason);
            else
              SendReviewCaseTp(id, rejection ? 0 : 1, reason);
          });
  dialog->show();
}

// Runs the first button's action for a status. Branches that open a modal dialog reload the list
// when it ends with 1; the reason dialog reloads later, through its own request.
void PatientListWidget::onConfirmOfStatus(QString caseId, int doctorId, QString status, QModelIndex index) {
  const SessionStore& session = SessionStore::GetInstance();
  const int s = status.toInt();
  // The delegate offers a button only with its permission; the slot checks
  // again (the server still decides).
  const QString judge = ActionJudge(status, true);
  // No permission on record for the status passes here. The branches for 8, 20, 32, 24 and 27 have
  // no fixed permission to fall back on, so they refuse an empty one themselves.
  const bool judged = judge.isEmpty() || session.HasPermission(judge);
  switch (s) {
    case 0:
    case 4:
    case 6: {
      if (!session.HasPermission("addInfoCaseBtn") || !judged) return;
      CurrentCaseStore& store = CurrentCaseStore::GetInstance();
      // The page and the status filter are stored before the signals, which can close this list's
      // parent. A filter of 4 and 6 is kept as "4,6".
      store.SetListType(m_pageNum);
      QStringList numbers;
      for (int n : m_statusList) numbers << QString::number(n);
      store.SetStatusFilter(numbers.join(","));
      emit triggerOpenCreateCaseWidget(caseId);
      emit triggerCloseParent();
      return;
    }
    case 8: {
      if (judge.isEmpty() || !judged) return NoAccess();
      const PatientListData record = RecordOf(index);
      // A case that was not restarted gets the option page, which sends the submission itself; a
      // restarted one is submitted through SubmitCase after a confirmation.
      if (record.refetchCount < 1) {
        CreateOptionFramelessWidget dialog;
        dialog.LoadCreateCaseOption(caseId);
        CentreOnScreen(dialog);
        if (dialog.exec() == 1) ReloadCurrentTab();
      } else if (Confirmed(Note(), ActionTips(status, true)) && SubmitCase(caseId)) {
        ReloadCurrentTab();
      }
      return;
    }
    case 20:
    case 32:
      if (judge.isEmpty() || !judged) return NoAccess();
      return OpenReasonDialog(caseId, status, false);
    case 24:
    case 27:
      if (judge.isEmpty() || !judged) return NoAccess();
      slotRowDoubleClicked(index);
      emit triggerOpenSubWidget(SUB_WIDGET_SCHEME_LIST);
      return;
    case 30:
    case 42: {
      if (!session.HasPermission("startProductBtn") || !judged) return NoAccess();
      // Read before the dialog opens, as the index may no longer be valid once the list has
      // changed.
      const PatientListData record = RecordOf(index);
      SubmitForProductionFramelessWidget dialog;
      dialog.LoadSubmitForProduction(caseId, doctorId, record.patientNamePy);
      CentreOnScreen(dialog);
      if (dialog.exec() == 1) ReloadCurrentTab();
      return;
    }
    case 35: {
      if (!session.HasPermission("confirmProductBtn") || !judged) return NoAccess();
      const PatientListData record = RecordOf(index);
      ConfirmForProductionFramelessWidget dialog;
      dialog.LoadConfirmForProduction(caseId, record.patientNamePy);
      CentreOnScreen(dialog);
      if (dialog.exec() == 1) ReloadCurrentTab();
      return;
    }
    case 40:
      if (!session.HasPermission("confirmReceiptBtn") || !judged) return NoAccess("No access.");
      if (Confirmed(Note(), ActionTips(status, true))) ConfirmReceipt(caseId);
      return;
    default:
      return;
  }
}

// Runs the second button's action. Statuses 30 and 32 open the reason dialog as a rejection, 42
// and 44 lead to a restart, and the rest are ignored.
void PatientListWidget::onDeniedOfStatus(QString caseId, QString status, QModelIndex index) {
  const SessionStore& session = SessionStore::GetInstance();
  const QString judge = ActionJudge(status, false);
  const bool judged = judge.isEmpty() || session.HasPermission(judge);
  switch (status.toInt()) {
    case 30:
      if (!session.HasPermission("factoryTpAuditBtn") || !judged) return;
      return OpenReasonDialog(caseId, status, true);
    case 32:
      if (!session.HasPermission("diyTpDeniedBtn") || !judged) return NoAccess();
      return OpenReasonDialog(caseId, status, true);
    case 42:
    case 44: {
      const PatientListData record = RecordOf(index);
      // The restart is bound to the user's department instead of a fixed button permission; the
      // permission listed for the status applies as well.
      if (!session.IsUserDept(record.assortDeptId) || !judged) return NoAccess();
      if (!Confirmed(Note(), ActionTips(status, false))) return;
      emit triggerOnOpenRestartCaseWidget(caseId);
      emit triggerCloseParent();
      return;
    }
    default:
      return;
  }
}

// Sends the audit with its reason; the list is reloaded only after success, so a failure leaves
// the rows as shown.
void PatientListWidget::SendCaseTpAudit(QString caseId, int isAudit, QString reason) {
  if (!NetworkRequestFrame::GetInstance()->Request("case/caseStatus/caseTpAudit", REQUEST_PUT,
                                                   GenerateJson::BuildAuditJson(caseId, isAudit, reason)))
    return RequestFailed();
  ReloadCurrentTab();
}

// Differs from SendCaseTpAudit in address and in using POST; the body is built the same way.
void PatientListWidget::SendReviewCaseTp(QString caseId, int isAudit, QString reason) {
  if (!NetworkRequestFrame::GetInstance()->Request("case/caseArtisanExpress/reviewCaseTp", REQUEST_POST,
                                                   GenerateJson::BuildAuditJson(caseId, isAudit, reason)))
    return RequestFailed();
  ReloadCurrentTab();
}

void PatientListWidget::ConfirmReceipt(QString caseId) {
  if (!NetworkRequestFrame::GetInstance()->Request(ServerApi::WithCaseId(ServerApi::kArtisanAffirm, caseId),
                                                   REQUEST_PUT))
    return RequestFailed();
  if (ShowWorkbenchMessage(WorkbenchText("success", "成功"), WorkbenchText("delivery received", "确认收货成功"),
                           false) == 1)
    ReloadCurrentTab();
}

// Sends -1 for both the option and the design centre, as no option page was shown.
// CreateOptionFramelessWidget refuses negative values, so they come only from here. A failure is
// reported here, while the reload after success is left to the caller.
bool PatientListWidget::SubmitCase(QString caseId) {
  if (NetworkRequestFrame::GetInstance()->Request(
          ServerApi::CaseWithTwoNumbers(ServerApi::kSubmitMyCase, caseId, -1, -1), REQUEST_POST))
    return true;
  ShowWorkbenchMessage(Warning(), WorkbenchText("submit case failed", "提交病例失败"), false);
  return false;
}
