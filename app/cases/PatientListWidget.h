#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "net/DataSync.h"
#include "net/ServerRecords.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class AuxiliaryCaseWidget;
class CaseSearchWidget;
class CaseStateFilterWidget;
class CaseStateFilterWidgetFordesignSlect;
class DataSyncResult;
class DlgCaseStageAdjustList;
class FinishedCaseWidget;
class HandlingCaseWidget;
class MyCaseWidget;
class PatientListButton;
class PatientListCheckDelegate;
class PatientListModel;
class PatientListViewHeader;
class ViewHeaderCaseState;
class ViewHeaderSubmitTime;

// What the workbench opens beside a case the case actions open: 0 the plan
// list; no other value has an effect.
enum SubWidget { SUB_WIDGET_SCHEME_LIST = 0 };

// The case list page: the user's cases twenty a page in four tabs, with
// search, status filters, sorting and paging; a double-click downloads the
// case folder and then reports the case for opening. The list state that
// outlives the page (tab, page, filter, search, the case opened last) is kept
// in CurrentCaseStore.
class PatientListWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PatientListWidget(QWidget* parent = nullptr);
  ~PatientListWidget() override;

  // Shows and loads the tab remembered in CurrentCaseStore.
  void RestoreActiveTab();

  void ShowMyCaseTab();
  void ShowAuxiliaryCaseTab();
  void ShowHandlingCaseTab();
  void ShowFinishedCaseTab();
  // Loads tab 0-3 (my, auxiliary, handling, finished cases); others load nothing.
  void ShowTabByIndex(int tab);
  void ShowTab(int tab, int subTab);
  void ReloadCurrentTab();
  void QueryCaseList(int tab, int subTab, int page, const QList<int>& statuses, const QString& search);
  // The request path of a list query; every value percent-encoded.
  static QString CaseListQueryPath(int tab, int subTab, int page, const QList<int>& statuses, const QString& search);
  void LoadCaseList(const QString& path);
  void SortRows(QList<PatientListData>& rows, int mode);
  void UpdatePageControls();

  PatientListModel* GetModel() const { return m_model; }
  QTableView* GetTableView() const { return m_tableView; }
  CaseStateFilterWidget* GetCaseStateFilter() const { return m_caseStateFilter; }
  CaseStateFilterWidgetFordesignSlect* GetDesignerFilter() const { return m_designerFilter; }
  DlgCaseStageAdjustList* GetRelatedCaseList() const { return m_relatedCases.get(); }
  QList<PatientListViewHeader*> GetHeaderCells() const { return m_headerCells; }
  QList<int> GetStatusList() const { return m_statusList; }
  int GetPageCount() const { return m_pageCount; }
  QString GetCurrentCaseId() const { return m_currentCaseId; }

  // The case actions' server requests; each shows the failure itself.
  void SendCaseTpAudit(QString caseId, int isAudit, QString reason);
  void SendReviewCaseTp(QString caseId, int isAudit, QString reason);
  void ConfirmReceipt(QString caseId);
  bool SubmitCase(QString caseId);
  // Moves the case folder aside, copies the two chosen scans into a fresh one
  // as "s0.stl" and "x0.stl" and uploads it (content 3); once both scans are
  // stored, the server is asked to re-segment the case ("caseReSplit", 1).
  // On any failure the case folder is put back as it was and the user is
  // told why. False when nothing was started (said already).
  bool ReplaceStlAndUpload(const PatientListData& record, int row, QString upperStl, QString lowerStl);
  // Jaw 0 upper, 1 lower; any other jaw gives an empty path without asking.
  QString SelectStlFile(QWidget* parent, int jaw, QString startFolder);
  // False when the copy or its time stamp failed; an empty source is skipped.
  bool CopyStlIntoCaseFolder(QString source, int jaw);
  // Only a safe case id whose folder is a real folder directly inside the
  // work folder; never the work folder itself.
  void RemoveCaseFolder(QString caseId);

  // File choosers of the new-scan action (tests answer them).
  using StlFileChooser = std::function<QString(QWidget* parent, const QString& title, const QString& folder)>;
  static void SetStlFileChooser(StlFileChooser chooser);

  // A file sync of this page runs (its window must stay until it ends).
  bool HasRunningWork() const { return m_dataSync.IsBusy(); }
  // The window was replaced by a new list: what still runs ends quietly,
  // opens no case and reloads nothing.
  void Retire();
  // A list load waits for the request front to be free.
  bool HasQueuedLoad() const { return m_queuedLoad.has_value(); }

 signals:
  void openCaseByCaseID(QString caseId);
  void triggerOpenSubWidget(SubWidget subWidget);
  void triggerOpenCreateCaseWidget(QString updateCaseId);
  void triggerOpenCreateCaseWidget();
  void triggerOnOpenRestartCaseWidget(QString restartCaseId);
  void triggerCloseParent();
  // The page's file sync reported its end.
  void syncEnded();

 public slots:
  void ClickCaseClassifyOfpage(bool checked);
  void slotRowDoubleClicked(const QModelIndex& index);
  void gotoPage(QString index);
  void nextPage();
  void prevPage();
  void onSearchBarClick(QString inputText);
  void CaseListAscOrder();
  void CaseListDescOrder();
  void CaseListNormal();
  void caseStatusFilterMenuActive();
  void caseStatusFilterMenuActive__fordesignSlect();
  void caseStatusFilterChange(QList<int> filterList);
  void onDataSyncFinished(DataSyncResult& result, const int& syncType, const int& syncFileType);
  void onDataSyncCancel(QString errorMsg);
  void onProgressBarMaxValueSet(int value);
  void onProgressBarRefresh();
  // The case actions: the context menu, the operation column's buttons and
  // the new-case button.
  void onContextMenuClicked(QPoint point);
  void onResetCaseClicked();
  void onDeleteCaseClicked();
  void onResetCaseStlClicked();
  void onOpenCreateCaseWidget();
  void onTabActiveChange(int page, int index);
  void onConfirmOfStatus(QString caseId, int doctorId, QString status, QModelIndex index);
  void onDeniedOfStatus(QString caseId, QString status, QModelIndex index);
  void onCaseDataDownloadSync(QString caseId);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Construction, in the order the steps must run: members, the form, the
  // sidebar and header, the table, then the connections.
  void CreateMembers();
  void BuildForm();
  void BuildTabButtons();
  void BuildHeaderCells();
  void BuildPageBar();
  void BuildTable();
  void BuildSidebar();
  void BuildFilterMenus();
  void ConnectSignals();
  void UpdateColumnWidths();

  // What a list load reselects and sorts by, read when it was asked for:
  // the tab load resets the store right after asking.
  struct LoadState {
    int selectedRow = -1;
    QString caseAliasId;
    int sortMode = 0;
  };
  struct QueuedLoad {
    QString path;
    LoadState state;
  };
  void RunLoad(const QString& path, const LoadState& state);
  void RunQueuedLoad();
  // The end of an upload of new scans: the server is told, or the case
  // folder put back.
  void FinishNewScans(const DataSyncResult& result);
  void RestoreCaseFolder();

  void LoadTab(int tab, int subTab);
  CaseSearchWidget* SearchBoxOf(int tab) const;
  bool CheckAndStoreCase(const PatientListData& record, int row);
  void ShowMessage(const QString& title, const QString& text);
  void OpenFilterMenu(QWidget* cell, QMenu* menu);
  void OpenReasonDialog(const QString& caseId, const QString& status, bool rejection);
  // The action's permission of the status table ("" when it has none).
  QString ActionJudge(const QString& status, bool first) const;
  QString ActionTips(const QString& status, bool first) const;

  QStackedWidget* m_stackedWidget = nullptr;
  QFrame* m_frameButton = nullptr;
  QFrame* m_frameHeader = nullptr;
  QFrame* m_framePage = nullptr;
  QProgressBar* m_progressBar = nullptr;
  QTableView* m_tableView = nullptr;
  QLabel* m_imageUser = nullptr;
  QLabel* m_txtWelcome = nullptr;
  QLabel* m_imageCompany = nullptr;
  QPushButton* m_btnNewCase = nullptr;

  QList<PatientListButton*> m_tabButtons;
  MyCaseWidget* m_myCase = nullptr;
  AuxiliaryCaseWidget* m_auxiliaryCase = nullptr;
  HandlingCaseWidget* m_handlingCase = nullptr;
  FinishedCaseWidget* m_finishedCase = nullptr;
  QList<PatientListViewHeader*> m_headerCells;
  ViewHeaderCaseState* m_designCenterCell = nullptr;
  ViewHeaderSubmitTime* m_submitTimeCell = nullptr;
  ViewHeaderCaseState* m_caseStatusCell = nullptr;
  PatientListModel* m_model = nullptr;
  PatientListCheckDelegate* m_delegate = nullptr;
  bool m_loading = false;
  QList<int> m_statusList;
  QLabel* m_labCurrentPage = nullptr;
  QLabel* m_labTotalPage = nullptr;
  QLabel* m_labPageTo = nullptr;
  QPushButton* m_btnPrevious = nullptr;
  QPushButton* m_btnNext = nullptr;
  QComboBox* m_pageCombo = nullptr;
  QList<PatientListData> m_rows;
  DataSync m_dataSync;
  QMenu* m_menu = nullptr;
  QMenu* m_menuFordesignSlect = nullptr;
  CaseStateFilterWidget* m_caseStateFilter = nullptr;
  CaseStateFilterWidgetFordesignSlect* m_designerFilter = nullptr;
  QString m_currentCaseId;
  QButtonGroup* m_tabGroup = nullptr;
  std::shared_ptr<DlgCaseStageAdjustList> m_relatedCases;
  int m_contextMenuRow = -1;
  int m_pageNum = 1;
  int m_total = 0;
  int m_pageCount = 0;
  int m_pageSize = 20;
  // A download of this page runs: a second open is ignored until it ends.
  bool m_downloading = false;
  // The filter panels are re-checked from the stored filter.
  bool m_restoringFilters = false;
  bool m_retired = false;
  // A load asked for while another call held the request front.
  std::optional<QueuedLoad> m_queuedLoad;
  // An upload of new scans runs: the case, its row and where its old folder waits.
  struct NewScans {
    PatientListData record;
    int row = -1;
    QString folder;
    QString backup;  // empty: the case had no folder
  };
  std::optional<NewScans> m_newScans;
};
