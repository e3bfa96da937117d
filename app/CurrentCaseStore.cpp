/*
 * Keeps the current case and the case-list state in static members, so the object returned by
 * GetInstance carries none of these values itself. The setters store what they are given, without
 * range checks or change signals, so code that shows a value has to read it again after a change.
 * The getters hand out copies. No lock guards the members.
 */
#include "CurrentCaseStore.h"

QString CurrentCaseStore::caseId;
QString CurrentCaseStore::caseAliasId;
QString CurrentCaseStore::patientName;
int CurrentCaseStore::caseStatus = -1;
int CurrentCaseStore::caseCategories = 1;
int CurrentCaseStore::designer = 0;
int CurrentCaseStore::tpProcess = 2;
int CurrentCaseStore::listType = 1;
int CurrentCaseStore::selectedRow = -1;
int CurrentCaseStore::sortMode = 0;
// Page number and size both stay 0 until the first SetPageInfo, so a caller of GetPageInfo can
// receive a page size of 0.
int CurrentCaseStore::pageNum = 0;
int CurrentCaseStore::pageSize = 0;
QString CurrentCaseStore::statusFilter;
QString CurrentCaseStore::searchText;
CaseDetail CurrentCaseStore::caseDetail;
RefetchInfo CurrentCaseStore::refetchInfo;

CurrentCaseStore& CurrentCaseStore::GetInstance() {
  static CurrentCaseStore instance;
  return instance;
}

// The caseDetail member has its own patientName and caseId, which stay as they were: afterwards
// GetCaseId returns an empty text while GetCaseDetail().caseId still holds the last stored one.
void CurrentCaseStore::Reset() {
  caseId.clear();
  caseAliasId.clear();
  patientName.clear();
  caseStatus = -1;
  caseCategories = 0;
  designer = 0;
  tpProcess = 2;
  listType = 1;
  selectedRow = -1;
  sortMode = 0;
  statusFilter.clear();
  searchText.clear();
}

QString CurrentCaseStore::GetCaseId() const { return caseId; }
void CurrentCaseStore::SetCaseId(const QString& id) { caseId = id; }
QString CurrentCaseStore::GetCaseAliasId() const { return caseAliasId; }
void CurrentCaseStore::SetCaseAliasId(const QString& id) { caseAliasId = id; }
QString CurrentCaseStore::GetPatientName() const { return patientName; }
void CurrentCaseStore::SetPatientName(const QString& name) { patientName = name; }
int CurrentCaseStore::GetCaseStatus() const { return caseStatus; }
void CurrentCaseStore::SetCaseStatus(int status) { caseStatus = status; }
int CurrentCaseStore::GetCaseCategories() const { return caseCategories; }
void CurrentCaseStore::SetCaseCategories(int categories) { caseCategories = categories; }
int CurrentCaseStore::GetDesigner() const { return designer; }
void CurrentCaseStore::SetDesigner(int value) { designer = value; }
int CurrentCaseStore::GetTpProcess() const { return tpProcess; }
void CurrentCaseStore::SetTpProcess(int process) { tpProcess = process; }
int CurrentCaseStore::GetListType() const { return listType; }
void CurrentCaseStore::SetListType(int type) { listType = type; }
int CurrentCaseStore::GetSelectedRow() const { return selectedRow; }
void CurrentCaseStore::SetSelectedRow(int row) { selectedRow = row; }
int CurrentCaseStore::GetSortMode() const { return sortMode; }
void CurrentCaseStore::SetSortMode(int mode) { sortMode = mode; }
void CurrentCaseStore::GetPageInfo(int& num, int& size) const {
  num = pageNum;
  size = pageSize;
}
void CurrentCaseStore::SetPageInfo(int num, int size) {
  pageNum = num;
  pageSize = size;
}
QString CurrentCaseStore::GetStatusFilter() const { return statusFilter; }
void CurrentCaseStore::SetStatusFilter(const QString& filter) { statusFilter = filter; }
QString CurrentCaseStore::GetSearchText() const { return searchText; }
void CurrentCaseStore::SetSearchText(const QString& text) { searchText = text; }
// Changing the returned copy does not touch the store; to alter one field, read the detail, change
// it and pass the whole to SetCaseDetail.
CaseDetail CurrentCaseStore::GetCaseDetail() const { return caseDetail; }
// Replaces the whole detail but leaves the separate patientName and caseId members alone; those
// need their own setters.
void CurrentCaseStore::SetCaseDetail(const CaseDetail& detail) { caseDetail = detail; }
RefetchInfo CurrentCaseStore::GetRefetchInfo() const { return refetchInfo; }
void CurrentCaseStore::SetRefetchInfo(const RefetchInfo& info) { refetchInfo = info; }
