#pragma once

#include <QString>
#include <QStringList>

// Endpoint paths of the case server (relative to its root) and the builders
// of the paths that carry values. Every value that comes from outside (case
// ids, file keys, search text, versions) is percent-encoded here, so it can
// never add a path segment or a query member of its own.
namespace ServerApi {

inline constexpr char kLoginToken[] = "login/token";
inline constexpr char kSysUser[] = "auth/sysUser";
inline constexpr char kSysUserView[] = "auth/sysUser/view";
inline constexpr char kModifyUserIcon[] = "auth/sysUser/modifyUserIcon";
inline constexpr char kModifyUserName[] = "auth/sysUser/modifyUserName";
inline constexpr char kModifyUserPwd[] = "auth/sysUser/modifyUserPwd";
inline constexpr char kCheckAndSendCode[] = "auth/sysUser/checkAndSendCode";
inline constexpr char kCheckCodeIsExist[] = "auth/sysUser/getCheckCodeIsExist";
inline constexpr char kPwdChangeUserPwd[] = "auth/sysUser/getPwdChangeUserPwd";
inline constexpr char kSoftVersion[] = "resource/softInfo/getSoftVersion";
inline constexpr char kMyCaseList[] = "case/caseInfo/myCaseList";
inline constexpr char kDesignCenterCaseList[] = "case/caseInfo/designCenterCaseList";
inline constexpr char kCaseListInfo[] = "case/client/getCaseListInfo";
inline constexpr char kCaseDetail[] = "case/caseInfo/getCaseDetail";
inline constexpr char kCaseMarkup[] = "case/client/getCaseMarkup";
inline constexpr char kCaseStatus[] = "case/caseInfo/getCaseStatus";
inline constexpr char kCaseDesign[] = "case/caseStatus/caseDesign";
inline constexpr char kCheckCanBeUploadTp[] = "case/caseStatus/checkCanBeUploadTp";
inline constexpr char kCaseTpAudit[] = "case/caseStatus/caseTpAudit";
inline constexpr char kArtisanAffirm[] = "case/caseArtisanExpress/affirm";
inline constexpr char kReviewCaseTp[] = "case/caseArtisanExpress/reviewCaseTp";
inline constexpr char kSubmitMyCase[] = "case/caseStatus/submitMyCase";
inline constexpr char kSchemeJudge[] = "case/caseStatus/scheme/judge";
inline constexpr char kExpertAudit[] = "case/caseStatus/audit/expertAudit";
inline constexpr char kDoctorAudit[] = "case/caseStatus/audit/doctorAudit";
inline constexpr char kCheckCaseDelete[] = "case/caseStatus/checkCaseDelete";
inline constexpr char kRemoveCase[] = "case/caseInfo/removeCase";
inline constexpr char kCaseReSplit[] = "case/fileInfo/caseReSplit";
inline constexpr char kCreateMyCaseScheme[] = "case/schemeInfo/createMyCaseScheme";
inline constexpr char kSchemeInfoByCaseId[] = "case/schemeInfo/getSchemeInfoByCaseId";
inline constexpr char kHistoryTpList[] = "case/schemeInfo/historyTpList";
inline constexpr char kCaseAuditProcess[] = "case/client/caseAuditProcess";
inline constexpr char kPcFiles[] = "case/client/getPcFiles";
inline constexpr char kSaveCaseFiles[] = "case/client/saveCaseFiles";
inline constexpr char kQiNiuToken[] = "case/fileInfo/qiNiuToken";

// True for the endpoints whose reply hands out a secret (the login token,
// the object-storage upload token): such a reply never reaches a log, not even
// redacted, since the secret may come as the bare "data" value. `path` is an
// endpoint path with or without leading "/" and query.
bool IssuesToken(const QString& path);

// One path segment, percent-encoded. A segment "." or ".." survives encoding;
// the request front refuses paths that hold one.
QString EncodeSegment(const QString& value);
// One query value, percent-encoded; "," stays as the list separator.
QString EncodeQueryValue(const QString& value);

// endpoint + "/" + each segment encoded: Path(kCaseDetail, {"7"}).
QString Path(const char* endpoint, const QStringList& segments);
inline QString WithCaseId(const char* endpoint, const QString& caseId) { return Path(endpoint, {caseId}); }

// "%1/page/size?queryStatus=..&queryParam=..": the status part only with a
// status list; "queryParam=" is always there, empty without a search.
QString CaseListPath(const char* endpoint, int page, int pageSize, const QString& statusList,
                     const QString& searchText);
// "case/client/getCaseListInfo/<case alias id>/1/30"
QString RelatedCasesPath(const QString& caseAliasId);
// "auth/sysUser/modifyUserIcon/<key segments>"; the key's own "/" stay.
QString ModifyUserIconPath(const QString& fileUrl);
// "case/client/caseAuditProcess/<caseId>", "?lang=en" when language is not 0.
QString AuditProcessPath(const QString& caseId, int language);
// "<endpoint>/<caseId>/<a>/<b>" of submitMyCase and scheme/judge.
QString CaseWithTwoNumbers(const char* endpoint, const QString& caseId, int a, int b);

}  // namespace ServerApi
