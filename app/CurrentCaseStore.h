#pragma once

#include <QObject>
#include <QString>

// Patient details of the open case (case-detail reply).
struct CaseDetail {
  QString patientName;
  int age = 0;
  QString gender;  // "男" when the server's number is not 0, "女" when it is
  QString caseId;
};

// Markup of the open case (case-markup reply).
struct RefetchInfo {
  QString patientNamePy;  // patient acronym, embossed on print models
  int refetchCount = 0;   // number of earlier designs
};

// The case that is open or about to be opened, and the state of the case list
// it was picked from. Process-wide; GUI thread only.
class CurrentCaseStore : public QObject {
  Q_OBJECT

 public:
  static CurrentCaseStore& GetInstance();

  // Back to "no case": page info, case detail and refetch info are kept.
  void Reset();

  QString GetCaseId() const;
  void SetCaseId(const QString& id);
  QString GetCaseAliasId() const;
  void SetCaseAliasId(const QString& id);
  QString GetPatientName() const;
  void SetPatientName(const QString& name);
  int GetCaseStatus() const;
  void SetCaseStatus(int status);
  int GetCaseCategories() const;
  void SetCaseCategories(int categories);
  int GetDesigner() const;
  void SetDesigner(int designer);
  int GetTpProcess() const;
  void SetTpProcess(int process);
  int GetListType() const;
  void SetListType(int type);
  int GetSelectedRow() const;
  void SetSelectedRow(int row);
  int GetSortMode() const;
  void SetSortMode(int mode);
  void GetPageInfo(int& pageNum, int& pageSize) const;
  void SetPageInfo(int pageNum, int pageSize);
  QString GetStatusFilter() const;
  void SetStatusFilter(const QString& filter);
  QString GetSearchText() const;
  void SetSearchText(const QString& text);
  CaseDetail GetCaseDetail() const;
  void SetCaseDetail(const CaseDetail& detail);
  RefetchInfo GetRefetchInfo() const;
  void SetRefetchInfo(const RefetchInfo& info);

  CurrentCaseStore(const CurrentCaseStore&) = delete;
  CurrentCaseStore& operator=(const CurrentCaseStore&) = delete;

 private:
  CurrentCaseStore() = default;

  static QString caseId;
  static QString caseAliasId;
  static QString patientName;
  static int caseStatus;
  static int caseCategories;
  static int designer;
  static int tpProcess;
  static int listType;
  static int selectedRow;
  static int sortMode;
  static int pageNum;
  static int pageSize;
  static QString statusFilter;
  static QString searchText;
  static CaseDetail caseDetail;
  static RefetchInfo refetchInfo;
};
