/*
 * Drives the case list page: tabs, filters, search, sorting, paging and the opening of a case. The
 * Show methods set up a tab and end in LoadTab, which takes page, filter and search text from the
 * shared CurrentCaseStore; QueryCaseList, LoadCaseList and RunLoad then ask the server and fill
 * the model and the page controls. Search, filter and paging enter at QueryCaseList with the tab
 * recorded in the store, so that record must match the tab on show. Opening a case saves the place
 * in the store, starts the download and emits openCaseByCaseID once the sync has ended without
 * failures.
 */
#include "cases/PatientListWidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "SessionStore.h"
#include "SharedHelpers.h"
#include "WorkbenchLog.h"
#include "cases/CaseListTabs.h"
#include "cases/CaseStateFilterWidget.h"
#include "cases/DlgCaseStageAdjustList.h"
#include "cases/NoElideDelegate.h"
#include "cases/PatientListCheckDelegate.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListViewHeader.h"
#include "net/DataSyncResult.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "WorkbenchMessageBox.h"
#include "widgets/StyledControls.h"

namespace {

QString JoinNumbers(const QList<int>& numbers) {
  QStringList parts;
  for (int n : numbers) parts << QString::number(n);
  return parts.join(',');
}

bool HasRole(int n) { return SessionStore::GetInstance().IsRoleId(n); }

}  // namespace

CaseSearchWidget* PatientListWidget::SearchBoxOf(int tab) const {
  switch (tab) {
    case 0:
      return m_myCase->GetSearchWidget();
    case 1:
      return m_auxiliaryCase->GetSearchWidget();
    case 2:
      return m_handlingCase->GetSearchWidget();
    default:
      return m_finishedCase->GetSearchWidget();
  }
}

// Steps 5-10 of a tab load, shared by the loaders and ShowTab.
void PatientListWidget::LoadTab(int tab, int subTab) {
  CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  const int page = store.GetListType();
  m_statusList.clear();
  const QString filter = store.GetStatusFilter();
  // An empty text is skipped because split() would yield one empty part, which toInt() turns into
  // status 0.
  if (!filter.isEmpty())
    for (const QString& part : filter.split(',')) m_statusList << part.toInt();
  // The panels emit while they re-check; only the load below asks the server.
  const QList<int> chosen = m_statusList;
  m_restoringFilters = true;
  m_caseStateFilter->SetCheckedStatuses(chosen);
  m_designerFilter->SetCheckedStatuses(chosen);
  m_restoringFilters = false;
  m_statusList = chosen;
  const QString search = store.GetSearchText();
  SearchBoxOf(tab)->SetText(search);
  QueryCaseList(tab, subTab, page, m_statusList, search);
  // The reset comes last, since LoadCaseList still reads the selected row, alias and sort mode
  // from the store. A load that has to wait keeps its own copy in LoadState, so the reset does not
  // reach it.
  store.Reset();
}

void PatientListWidget::ShowMyCaseTab() {
  CurrentCaseStore::GetInstance().SetPageInfo(0, 0);
  m_stackedWidget->setCurrentIndex(0);
  m_caseStateFilter->SetMode(false);
  LoadTab(0, 0);
}

void PatientListWidget::ShowAuxiliaryCaseTab() {
  CurrentCaseStore::GetInstance().SetPageInfo(1, 0);
  m_stackedWidget->setCurrentIndex(1);
  m_auxiliaryCase->SetActiveTab(0);
  m_caseStateFilter->SetMode(true);
  LoadTab(1, 0);
}

void PatientListWidget::ShowHandlingCaseTab() {
  // Role 1 starts on sub-tab 0, everyone else on sub-tab 1. The choice is recorded before the
  // load, as paging, search and filter later read it back from the store.
  const int subTab = HasRole(1) ? 0 : 1;
  CurrentCaseStore::GetInstance().SetPageInfo(2, subTab);
  m_stackedWidget->setCurrentIndex(2);
  m_handlingCase->SetActiveTab(subTab);
  m_caseStateFilter->SetMode(subTab == 1);
  LoadTab(2, subTab);
}

void PatientListWidget::ShowFinishedCaseTab() {
  const int subTab = HasRole(1) ? 0 : 1;
  CurrentCaseStore::GetInstance().SetPageInfo(3, subTab);
  m_stackedWidget->setCurrentIndex(3);
  m_finishedCase->SetActiveTab(subTab);
  m_caseStateFilter->SetMode(subTab == 1);
  LoadTab(3, subTab);
}

// Shows a tab with a given sub-tab, where ShowTabByIndex picks the default one. It does not record
// the pair: onTabActiveChange does so before calling, and ReloadCurrentTab takes it from the
// store. A tab outside 0 to 3 changes nothing.
void PatientListWidget::ShowTab(int tab, int subTab) {
  if (tab < 0 || tab > 3) return;
  m_stackedWidget->setCurrentIndex(tab);
  if (tab == 0) {
    m_caseStateFilter->SetMode(false);
  } else if (tab == 1) {
    m_auxiliaryCase->SetActiveTab(subTab);
    m_caseStateFilter->SetMode(true);
  } else {
    (tab == 2 ? static_cast<SubTabCaseWidget*>(m_handlingCase) : m_finishedCase)->SetActiveTab(subTab);
    if (subTab == 0 || subTab == 1) m_caseStateFilter->SetMode(subTab == 1);
  }
  LoadTab(tab, subTab);
}

void PatientListWidget::ReloadCurrentTab() {
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  ShowTab(tab, subTab);
}

void PatientListWidget::RestoreActiveTab() {
  CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  int tab = 0, subTab = 0;
  store.GetPageInfo(tab, subTab);
  // Without role 1 a stored tab 0 is replaced by tab 1 and read back, so that the checked button
  // and the loaded tab agree.
  if (!HasRole(1) && tab == 0) store.SetPageInfo(1, 0);
  store.GetPageInfo(tab, subTab);
  if (QAbstractButton* button = m_tabGroup->button(tab)) button->setChecked(true);
  ShowTabByIndex(tab);
}

void PatientListWidget::ShowTabByIndex(int tab) {
  switch (tab) {
    case 0:
      ShowMyCaseTab();
      break;
    case 1:
      ShowAuxiliaryCaseTab();
      break;
    case 2:
      ShowHandlingCaseTab();
      break;
    case 3:
      ShowFinishedCaseTab();
      break;
    default:
      break;
  }
}

void PatientListWidget::ClickCaseClassifyOfpage(bool) {
  const int id = m_tabGroup->checkedId();
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  // The store is reset only when the tab changes, and before LoadTab reads page, filter and search
  // text from it, so these are not carried over from the tab that was left. A click on the current
  // tab skips this reset.
  if (id != tab) CurrentCaseStore::GetInstance().Reset();
  ShowTabByIndex(id);
}

void PatientListWidget::onTabActiveChange(int page, int index) {
  CurrentCaseStore::GetInstance().SetPageInfo(page, index);
  ShowTab(page, index);
}

// Picks the endpoint by tab and sub-tab, and the statuses by filter, tab and role. A filter the
// user chose wins over the defaults; where no rule matches, as on tab 0, the status stays empty.
QString PatientListWidget::CaseListQueryPath(int tab, int subTab, int page, const QList<int>& statuses,
                                             const QString& search) {
  const char* endpoint = "";
  if (tab == 0)
    endpoint = ServerApi::kMyCaseList;
  else if (tab == 1)
    endpoint = ServerApi::kDesignCenterCaseList;
  else if (tab == 2 || tab == 3)
    endpoint = subTab == 0 ? ServerApi::kMyCaseList : ServerApi::kDesignCenterCaseList;
  QString status;
  if (!statuses.isEmpty()) {
    status = JoinNumbers(statuses);
  } else if (tab == 1 && subTab == 1) {
    status = HasRole(2) ? "24" : HasRole(1) ? "27" : "24,27";
  } else if (tab == 1 && subTab == 2) {
    status = "0,4,6,8,11,10,12";
  } else if (tab == 2 && subTab == 0) {
    if (HasRole(1)) status = "0,4,6,8,27,30,40,42,44";
  } else if (tab == 2) {
    // Entry n - 1 belongs to role n. A user with roles 1 and 3 gets "15,18", because 1 is tested
    // before 3; role 3 alone gives byRole[2], "10,12". With none of the seven roles the status
    // stays empty.
    const char* byRole[7] = {"15,18", "24", "10,12", "15,18", "32", "35", "37"};
    // Tested in the table's order: role 2 first, then 1, 3, 4, ...
    const int order[7] = {2, 1, 3, 4, 5, 6, 7};
    for (int n : order)
      if (HasRole(n)) {
        status = byRole[n - 1];
        break;
      }
  } else if (tab == 3) {
    status = "50";
  }
  return ServerApi::CaseListPath(endpoint, page, 20, status, search);
}

void PatientListWidget::QueryCaseList(int tab, int subTab, int page, const QList<int>& statuses,
                                      const QString& search) {
  LoadCaseList(CaseListQueryPath(tab, subTab, page, statuses, search));
}

// Copies the place to restore out of the store, then runs the load or parks it while the front is
// busy. A call made during a running load or after Retire is dropped.
void PatientListWidget::LoadCaseList(const QString& path) {
  if (m_loading || m_retired) return;
  const CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  const LoadState state{store.GetSelectedRow(), store.GetCaseAliasId(), store.GetSortMode()};
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (front->IsWaiting()) {
    // Another window's call waits below on the stack and holds the front:
    // the load runs once it is free, never silently empty.
    qCInfo(lcWorkbench) << "case list: the load waits for a running server call";
    m_queuedLoad = QueuedLoad{path, state};
    // The queued connection runs the slot from the event loop, not inside the emit, and the unique
    // flag keeps repeated waits from connecting it twice. Only one load is parked, so a newer one
    // replaces the older.
    connect(front, &NetworkRequestFrame::requestFinished, this, &PatientListWidget::RunQueuedLoad,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    return;
  }
  // A direct load supersedes a parked one, which would otherwise run later and overwrite this
  // result.
  m_queuedLoad.reset();
  RunLoad(path, state);
}

void PatientListWidget::RunQueuedLoad() {
  // The connection outlives the load, so later requestFinished signals arrive here too and end at
  // the empty m_queuedLoad. If the front is busy again, the load stays parked for the next signal.
  if (!m_queuedLoad || m_loading || m_retired || NetworkRequestFrame::GetInstance()->IsWaiting()) return;
  const QueuedLoad load = *m_queuedLoad;
  m_queuedLoad.reset();
  RunLoad(load.path, load.state);
}

void PatientListWidget::RunLoad(const QString& path, const LoadState& state) {
  m_loading = true;
  m_rows.clear();
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (front->Request(path, REQUEST_GET)) {
    int page = -1, pages = -1, total = -1;
    m_rows = GenerateJson::ParseCaseList(front->GetReplyData(), page, pages, total);
    // A number still at -1 after parsing leaves its field as it was.
    if (page != -1) m_pageNum = page;
    if (pages != -1) m_pageCount = pages;
    if (total != -1) m_total = total;
    SortRows(m_rows, state.sortMode);
    m_model->SetCaseList(m_rows);
    UpdatePageControls();
  }
  if (state.selectedRow != -1) {
    const QString& alias = state.caseAliasId;
    // The saved row counts only if it still holds the same alias. With row 3 saved and the case
    // now at row 5, row 5 is selected; if the alias is gone, FindRowByAlias gives rowCount() and
    // nothing is selected.
    const int target =
        m_model->GetCase(state.selectedRow).caseAliasId == alias ? state.selectedRow : m_model->FindRowByAlias(alias);
    if (target < m_model->rowCount()) m_tableView->selectRow(target);
  }
  m_loading = false;
}

void PatientListWidget::SortRows(QList<PatientListData>& rows, int mode) {
  // The mode goes into the store, where LoadCaseList looks for it. Mode 1 puts the newest first, 2
  // the oldest first, and other values sort by descending caseId. Only the rows of the loaded page
  // are ordered, not the server's whole list.
  CurrentCaseStore::GetInstance().SetSortMode(mode);
  if (mode == 1)
    std::sort(rows.begin(), rows.end(),
              [](const PatientListData& a, const PatientListData& b) { return a.createTime > b.createTime; });
  else if (mode == 2)
    std::sort(rows.begin(), rows.end(),
              [](const PatientListData& a, const PatientListData& b) { return a.createTime < b.createTime; });
  else
    std::sort(rows.begin(), rows.end(),
              [](const PatientListData& a, const PatientListData& b) { return a.caseId > b.caseId; });
}

void PatientListWidget::CaseListAscOrder() {
  SortRows(m_rows, 2);
  m_model->SetCaseList(m_rows);
}

void PatientListWidget::CaseListDescOrder() {
  SortRows(m_rows, 1);
  m_model->SetCaseList(m_rows);
}

void PatientListWidget::CaseListNormal() {
  SortRows(m_rows, 0);
  m_model->SetCaseList(m_rows);
}

void PatientListWidget::onSearchBarClick(QString inputText) {
  CurrentCaseStore::GetInstance().SetSearchText(inputText);
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  // A search starts at page 1, as the page on show may not exist in a shorter result.
  QueryCaseList(tab, subTab, 1, m_statusList, inputText);
}

void PatientListWidget::OpenFilterMenu(QWidget* cell, QMenu* menu) {
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  // Only tab 0 and the first sub-tab of tab 1 open the menu; elsewhere the click does nothing.
  if (!(tab == 0 || (tab == 1 && subTab == 0))) return;
  const QPoint point(cell->x() + cell->width(), cell->y() + m_stackedWidget->height() + cell->height() + 5);
  menu->exec(mapToGlobal(point));
}

void PatientListWidget::caseStatusFilterMenuActive() { OpenFilterMenu(m_caseStatusCell, m_menu); }

void PatientListWidget::caseStatusFilterMenuActive__fordesignSlect() {
  OpenFilterMenu(m_designCenterCell, m_menuFordesignSlect);
}

void PatientListWidget::caseStatusFilterChange(QList<int> filterList) {
  if (m_restoringFilters) return;
  m_statusList = filterList;
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  QueryCaseList(tab, subTab, 1, m_statusList, QString());
}

void PatientListWidget::gotoPage(QString index) {
  if (index.isEmpty()) return;
  const int n = index.toInt();
  // The page on show needs no load. Other numbers are clamped: with 12 pages, 99 goes to 12, and a
  // text that is no number becomes 0 and goes to 1.
  if (n == m_pageNum) return;
  const int page = std::min(std::max(n, 1), m_pageCount);
  CurrentCaseStore::GetInstance().SetListType(page);
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  QueryCaseList(tab, subTab, page, m_statusList, QString());
}

void PatientListWidget::nextPage() {
  const int page = std::min(m_pageNum + 1, m_pageCount);
  CurrentCaseStore::GetInstance().SetListType(page);
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  QueryCaseList(tab, subTab, page, m_statusList, QString());
}

void PatientListWidget::prevPage() {
  const int page = std::max(m_pageNum - 1, 1);
  CurrentCaseStore::GetInstance().SetListType(page);
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  QueryCaseList(tab, subTab, page, m_statusList, QString());
}

void PatientListWidget::UpdatePageControls() {
  m_labCurrentPage->setText(WorkbenchIsEnglish() ? QString("page %1").arg(m_pageNum)
                                                 : QString::fromUtf8("第 %1 页").arg(m_pageNum));
  m_labTotalPage->setText(WorkbenchIsEnglish() ? QString("total %1 pages / %2 items").arg(m_pageCount).arg(m_total)
                                               : QString::fromUtf8("共 %1 页 / %2 条").arg(m_pageCount).arg(m_total));
  m_btnPrevious->setEnabled(m_pageNum != 1);
  m_btnNext->setEnabled(m_pageNum != m_pageCount);
  if (m_pageCombo->count() != m_pageCount) {
    // Refilling reports nothing: the page on show is set just below.
    const QSignalBlocker blocker(m_pageCombo);
    m_pageCombo->clear();
    for (int page = 1; page <= m_pageCount; ++page) m_pageCombo->addItem(QString::number(page));
  }
  // This runs outside the blocker's scope, so a changed text is signalled; gotoPage returns at
  // once for a number equal to m_pageNum.
  m_pageCombo->setCurrentText(QString::number(m_pageNum));
}

bool PatientListWidget::CheckAndStoreCase(const PatientListData& record, int row) {
  // Status 6 is refused and leaves the store untouched, while 8 passes. What is stored after this
  // lets LoadTab and LoadCaseList restore the page, the filter and the selected row.
  if (record.caseStatus < 8) return false;
  CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  store.SetSelectedRow(row);
  store.SetCaseStatus(record.caseStatus);
  store.SetCaseAliasId(record.caseAliasId);
  store.SetPatientName(record.patientName);
  store.SetListType(m_pageNum);
  store.SetCaseCategories(record.caseCategories);
  store.SetDesigner(record.designer);
  store.SetTpProcess(record.tpProcess);
  store.SetStatusFilter(JoinNumbers(m_statusList));
  return true;
}

void PatientListWidget::ShowMessage(const QString& title, const QString& text) {
  ShowWorkbenchMessage(title, text, false);
}

void PatientListWidget::slotRowDoubleClicked(const QModelIndex& index) {
  // The case that opens must be the one whose files are being downloaded.
  if (m_downloading) {
    qCInfo(lcWorkbench) << "case list: a download runs; the second open is ignored";
    return;
  }
  const int row = index.row();
  const PatientListData record = m_model->GetCase(row);
  if (!IsValidCaseId(record.caseId)) {
    ShowMessage(WorkbenchText("Notice", "提示"),
                WorkbenchText("invalid case id: the case cannot be opened.", "病例号无效，无法打开病例。"));
    return;
  }
  if (!CheckAndStoreCase(record, row)) {
    ShowMessage("Notice", "cannot view 3D data.");
    return;
  }
  // A refetched case is not downloaded from here: its related cases are loaded and offered in a
  // dialog centred on the primary screen.
  if (record.refetchCount > 0) {
    // A failed load leaves no rows of another patient to choose from.
    if (!m_relatedCases->LoadRelatedCases(record.caseAliasId)) return;
    const QRect screen = QApplication::primaryScreen()->geometry();
    m_relatedCases->move((screen.width() - m_relatedCases->width()) / 2,
                         (screen.height() - m_relatedCases->height()) / 2);
    m_relatedCases->exec();
    return;
  }
  onCaseDataDownloadSync(record.caseId);
}

void PatientListWidget::onCaseDataDownloadSync(QString caseId) {
  if (m_downloading) return;
  if (!IsValidCaseId(caseId)) {
    ShowMessage(WorkbenchText("Notice", "提示"),
                WorkbenchText("invalid case id: the case cannot be opened.", "病例号无效，无法打开病例。"));
    return;
  }
  // All of it before the start: a case whose files are all up to date ends
  // its sync inside the start and opens from there.
  m_currentCaseId = caseId;
  CurrentCaseStore::GetInstance().SetCaseId(caseId);
  // Set after the start, the flag would miss a sync that ends inside it, stay true and block each
  // later open.
  m_downloading = true;
  m_dataSync.SetSyncFileType(0);
  m_dataSync.SetSyncType(2);
  if (!m_dataSync.StartDataSync(caseId, QStringList())) {
    // Refused, or cancelled and said already: no end will come.
    m_downloading = false;
    qCInfo(lcWorkbench) << "case list: the download of a case was not started";
  }
}

// Takes the list out of use without stopping a running download. The parked load is dropped, new
// loads return at once, and the end of a sync opens no case but still emits syncEnded.
void PatientListWidget::Retire() {
  m_retired = true;
  m_queuedLoad.reset();
}

void PatientListWidget::onProgressBarMaxValueSet(int value) {
  m_progressBar->setValue(0);
  m_progressBar->setMaximum(value);
  m_progressBar->show();
}

void PatientListWidget::onProgressBarRefresh() { m_progressBar->setValue(m_progressBar->value() + 1); }

void PatientListWidget::onDataSyncFinished(DataSyncResult& result, const int& syncType, const int& syncFileType) {
  // The flag is cleared first, so that a slot reached from here can start the next download. The
  // order of the branches matters: new scans are finished even for a retired list, and a case
  // opens only if the list is in use and no file failed.
  m_downloading = false;
  m_progressBar->hide();
  if (syncType == 1 && syncFileType == 3 && m_newScans) {
    FinishNewScans(result);
  } else if (m_retired) {
    qCInfo(lcWorkbench) << "case list: a sync of a list that was left ended; nothing is opened";
  } else if (result.GetFailCount() != 0) {
    ShowMessage("Error", QString("file synchronization failed: %1").arg(result.GetFailCount()));
  } else if (syncType == 2) {
    emit openCaseByCaseID(m_currentCaseId);
  }
  emit syncEnded();
}

void PatientListWidget::onDataSyncCancel(QString errorMsg) {
  m_downloading = false;
  m_progressBar->hide();
  // A list still in use shows the message and reloads the tab and sub-tab held in the store. A
  // retired one skips both, but syncEnded goes out either way.
  if (!m_retired) {
    ShowMessage("error", QString("%1").arg(errorMsg));
    ReloadCurrentTab();
  }
  emit syncEnded();
}
