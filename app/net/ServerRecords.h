#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <vector>

#include "CurrentCaseStore.h"
#include "SessionStore.h"

// Records of the case server's replies and of the plan submission.

// UserInfo (the logged-in user) and CaseDetail (the patient of a case) are
// declared with the stores that hold them; ParseUserInfo never fills the
// password.

// CaseMarkup, the markup of a case, is the record the case store keeps as
// RefetchInfo.
using CaseMarkup = RefetchInfo;

// One row of the case lists.
struct PatientListData {
  QString caseId;
  QString caseAliasId;
  QString patientName;
  QString doctorName;
  QDateTime createTime;
  int upperTotalStep = 0;
  int lowerTotalStep = 0;
  int upperSentStep = 0;
  int lowerSentStep = 0;
  int physician = 0;
  int caseStatus = 0;
  int caseCategories = 0;
  int designer = 0;
  int tpProcess = 0;
  int assortDeptId = 0;
  int refetchCount = 0;
  QString designCenterName;
  int initCaseCategories = 0;
  QString patientNamePy;  // three-letter short form
};
Q_DECLARE_METATYPE(PatientListData)

struct AuditProcessInfo {
  int seqNum = 0;
  QString auditProcess;
  QString auditProcessEn;
};

struct SchemeBriefInfo {
  QString schemeName;
  int recNum = 0;
  int seqNum = 0;
  int approveStatus = 0;
  int caseCategories = 0;
};

struct SchemeInfo {
  QString schemeName;
  QDateTime updateTime;
  QString upperFileName;
  QString lowerFileName;
  QString description;
  int seqNum = 0;
  int status = 0;
  int isPass = 0;
  SchemeBriefInfo brief;  // filled from the plan history by its users
};
Q_DECLARE_METATYPE(SchemeInfo)

struct SchemeRecordInfo {
  QList<SchemeInfo> schemes;
  int recNum = 0;
  QDateTime createTime;
};

// One plan offered for submission.
struct SubmitSchemeInfo {
  QString message;
  QString tpMemo;
  QString schemeName;
  int upperStepCount = 0;
  int lowerStepCount = 0;
  int seqNum = 0;
  QString upperFileName;
  QString lowerFileName;
  std::vector<int> upperAttachSteps;
  std::vector<int> lowerAttachSteps;
};

// One file of a plan: the uploaded path contains the uploaded file's name.
struct SchemeFileEntry {
  QString localPath;
  QString uploadedPath;
  QString schemeName;
};

// One gingiva model of a plan.
struct SchemeGumEntry {
  QString localPath;
  QString uploadedPath;
  QString caseId;
  QString schemeName;
  int stepIndex = 0;
};

// The plan submission knows the two entries by these names.
using SubmitFileInfo = SchemeFileEntry;
using SubmitGumFileInfo = SchemeGumEntry;
