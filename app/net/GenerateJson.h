#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <vector>

#include "net/FileStat.h"
#include "net/ServerRecords.h"

// Request bodies, reply parsers and the result-code table of the case server.
// Everything is static; builders return compact JSON whose object members
// come out in ascending key order. Parsers never fail: whatever is missing or
// of the wrong JSON type keeps its default.
class GenerateJson : public QObject {
  Q_OBJECT

 public:
  // Builders. The login and password bodies are never logged; the others are
  // logged with secret members redacted.
  static QByteArray BuildLoginJson(const QString& account, const QString& password, bool remLogin);
  static QByteArray BuildPasswordJson(const UserInfo& user, const QString& newPassword, const QString& oldPassword);
  static QByteArray BuildUserNameJson(const UserInfo& user, const QString& newName);
  static QByteArray BuildAuditJson(const QString& caseId, int isAudit, const QString& reason);
  static QByteArray MapToJson(const QVariantMap& map);
  static QByteArray BuildSaveCaseFilesJson(const QString& caseId, const FileStat& file);
  static QByteArray BuildCreateSchemeJson(const QList<FileStat>& uploaded, const QList<SubmitSchemeInfo>& schemes,
                                          const QList<SchemeFileEntry>& schemeFiles,
                                          const QList<SchemeGumEntry>& gumFiles, const QString& caseId,
                                          const int& process, const bool& isDoctorScheme);

  // Parsers of the reply body.
  static QString ParseToken(const QByteArray& reply);
  static UserInfo ParseUserInfo(const QByteArray& reply);
  static CaseDetail ParsePatientInfo(const QByteArray& reply);
  static CaseMarkup ParseCaseMarkup(const QByteArray& reply);
  // pageNum, pages and total are written only when present as numbers.
  static QList<PatientListData> ParseCaseList(const QByteArray& reply, int& pageNum, int& pages, int& total);
  static QList<PatientListData> ParseRefetchCaseList(const QByteArray& reply);
  static QList<AuditProcessInfo> ParseAuditProcess(const QByteArray& reply);
  static QList<SchemeBriefInfo> ParseSchemeList(const QByteArray& reply);
  static QList<SchemeRecordInfo> ParseSchemeDetail(const QByteArray& reply);
  static QList<FileStat> ParseRemoteFileList(const QByteArray& reply);
  // updateFlag is written only when present as a number.
  static QString ParseSoftVersion(const QByteArray& reply, int& updateFlag);
  static QVariant ParseDataVariant(const QByteArray& reply);
  static bool ParseDataBool(const QByteArray& reply);
  static QString ParseDataString(const QByteArray& reply);
  static std::vector<QString> ParseDataStringList(const QByteArray& reply);

  // The message of a server result code in the current language (read on
  // every call); a null string for a code the table does not hold.
  static QString GetErrorMessage(const int& code);

  // Short form of the second part of "patientNamePy": exactly three letters,
  // cut or padded with "_".
  static QString PatientNameShortForm(const QString& patientNamePy);
};
