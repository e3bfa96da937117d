/*
 * Turns the client's structs into JSON request bodies and server replies back into structs. A
 * parser takes the reply's "data" member through DataOf and reads its parts through Text, Number
 * and Time, which put a default in place of a missing or wrongly typed member. A broken reply
 * therefore gives default values or an empty list rather than an error, and members outside "data"
 * are not read. Builders return compact JSON, and those that log their body pass it through
 * LogBody. No call keeps state for the next one.
 */
#include "net/GenerateJson.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <limits>

#include "net/NetLog.h"

namespace {

QByteArray Compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

void LogBody(const char* what, const QByteArray& body) { qDebug().noquote() << what << NetLog::RedactBody(body); }

// Whole seconds only: milliseconds are dropped. A UTC time ends in "Z", a local time carries no
// offset, and an invalid time gives an empty text.
QString IsoTime(const QDateTime& time) { return time.toString(Qt::ISODate); }

// "data" of a reply object; undefined when the body is not such an object.
QJsonValue DataOf(const QByteArray& reply) {
  if (reply.isEmpty()) return QJsonValue(QJsonValue::Undefined);
  const QJsonDocument document = QJsonDocument::fromJson(reply);
  // Malformed JSON parses to a null document and ends here too. Callers chain toObject() or
  // toArray() on the undefined value and get an empty object or array, so they need no check of
  // their own.
  if (!document.isObject()) return QJsonValue(QJsonValue::Undefined);
  return document.object().value(QStringLiteral("data"));
}

QString Text(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  // Nothing is converted: a member sent as the number 5 reads as a null string, the same as a
  // missing one.
  return value.isString() ? value.toString() : QString();
}

int Number(const QJsonValue& value, int fallback = 0) {
  if (!value.isDouble()) return fallback;
  const double d = value.toDouble();
  if (std::isnan(d)) return fallback;
  // Both limits are tested before the cast, because casting a double outside the range of int is
  // undefined behaviour. So 3e9 becomes 2147483647, while -2.7 passes both tests and becomes -2.
  if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(d);  // fractions truncated
}

int Number(const QJsonObject& object, const char* key) { return Number(object.value(QLatin1String(key))); }

QDateTime Time(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  // A text that is not an ISO date gives an invalid time, as a missing member does. A text without
  // an offset is taken as local time, one ending in "Z" as UTC.
  return value.isString() ? QDateTime::fromString(value.toString(), Qt::ISODate) : QDateTime();
}

// Each element of a reply's array read as a T; an element that is no object
// reads as an empty one, unless `objectsOnly` passes it over.
template <typename T, typename Read>
QList<T> ReadEach(const QJsonValue& array, Read read, bool objectsOnly = false) {
  QList<T> list;
  // A value that is no array converts to an empty one, so the result is an empty list.
  for (const QJsonValue& element : array.toArray()) {
    if (objectsOnly && !element.isObject()) continue;
    list.append(read(element.toObject()));
  }
  return list;
}

QString JoinSteps(const std::vector<int>& steps) {
  QStringList parts;
  // Steps 3, 5 and 9 become "3,5,9"; no steps give an empty text.
  for (int step : steps) parts << QString::number(step);
  return parts.join(',');
}

// The first uploaded file, in upload order, whose name occurs in `path`.
const FileStat* FirstUploadedIn(const QList<FileStat>& uploaded, const QString& path) {
  for (const FileStat& file : uploaded)
    if (path.contains(file.fileName)) return &file;
  return nullptr;
}

PatientListData ParseCaseRow(const QJsonObject& row, bool fullList) {
  PatientListData data;
  data.caseId = Text(row, "caseId");
  data.caseAliasId = Text(row, "caseAliasId");
  data.patientName = Text(row, "patientName");
  data.doctorName = Text(row, "doctorName");
  data.createTime = Time(row, "createTime");
  data.caseStatus = Number(row, "caseStatus");
  data.caseCategories = Number(row, "caseCategories");
  data.designer = Number(row, "designer");
  data.physician = Number(row, "physician");
  data.tpProcess = Number(row, "tpProcess");
  data.assortDeptId = Number(row, "assortDeptId");
  data.refetchCount = Number(row, "refetchCount");
  data.upperTotalStep = Number(row, "upperTotalStep");
  data.upperSentStep = Number(row, "upperSentStep");
  data.lowerTotalStep = Number(row, "lowerTotalStep");
  data.lowerSentStep = Number(row, "lowerSentStep");
  // The shorter list leaves these three members at their struct defaults.
  if (fullList) {
    data.designCenterName = Text(row, "designCenterName");
    data.initCaseCategories = Number(row, "initCaseCategories");
    data.patientNamePy = GenerateJson::PatientNameShortForm(Text(row, "patientNamePy"));
  }
  return data;
}

QList<PatientListData> ParseRows(const QJsonValue& list, bool fullList) {
  return ReadEach<PatientListData>(list, [fullList](const QJsonObject& row) { return ParseCaseRow(row, fullList); });
}

// A plan file's entry in the plan-creation body.
QJsonObject PlanFileItem(const FileStat& file) {
  QJsonObject item;
  item.insert("fileName", file.fileName);
  item.insert("fileUrl", file.fileUrl);
  item.insert("updateTime", IsoTime(file.updateTime));
  item.insert("fileType", file.fileType);
  return item;
}

// Rows and plans travel in QVariant and queued signals.
const int kPatientListDataType = qRegisterMetaType<PatientListData>("PatientListData");
// The two constants exist only so that the registrations run during static initialisation; their
// values are not read.
const int kSchemeInfoType = qRegisterMetaType<SchemeInfo>("SchemeInfo");

// The plan-creation body as the log may hold it: the clinical notes by their
// lengths, object URLs without their queries.
QJsonValue PlanBodyForLog(const QJsonValue& value) {
  if (value.isObject()) {
    // A copy is changed at every level, so the body that will be sent keeps its notes and URLs. A
    // "message" of 12 characters becomes "<12 characters>"; one that is not text goes through the
    // general rule instead.
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      if ((it.key() == QLatin1String("message") || it.key() == QLatin1String("tpMemo")) && it.value().isString())
        it.value() = QStringLiteral("<%1 characters>").arg(it.value().toString().size());
      else
        it.value() = PlanBodyForLog(it.value());
    }
    return object;
  }
  if (value.isArray()) {
    QJsonArray array = value.toArray();
    for (int i = 0; i < array.size(); ++i) array[i] = PlanBodyForLog(array[i]);
    return array;
  }
  // Applies to any remaining text with a question mark, not just URLs: "a/b.stl?x=1" is logged as
  // "a/b.stl".
  if (value.isString() && value.toString().contains('?')) return value.toString().section('?', 0, 0);
  return value;
}

}  // namespace

// ---- builders ----

QByteArray GenerateJson::BuildLoginJson(const QString& account, const QString& password, bool remLogin) {
  // Only a null string stops the build; an account or password that is empty but not null still
  // gives a body. The body holds the password in plain text and is not logged.
  if (account.isNull() || password.isNull()) return QByteArray();
  QJsonObject object;
  object.insert("account", account);
  object.insert("password", password);
  object.insert("remLogin", remLogin);
  return Compact(object);
}

QByteArray GenerateJson::BuildPasswordJson(const UserInfo& user, const QString& newPassword,
                                           const QString& oldPassword) {
  QJsonObject object;
  object.insert("id", user.id);
  object.insert("password", oldPassword);
  object.insert("newPassword", newPassword);
  // The confirmation is filled from the same value, so it cannot differ from newPassword. If the
  // user types the new password twice, the two entries have to be compared before this call.
  object.insert("rePassword", newPassword);
  return Compact(object);
}

QByteArray GenerateJson::BuildUserNameJson(const UserInfo& user, const QString& newName) {
  QJsonObject object;
  object.insert("id", user.id);
  object.insert("userName", newName);
  const QByteArray body = Compact(object);
  LogBody("user name body:", body);
  return body;
}

QByteArray GenerateJson::BuildAuditJson(const QString& caseId, int isAudit, const QString& reason) {
  QJsonObject object;
  object.insert("caseId", caseId);
  object.insert("isAudit", isAudit);
  object.insert("reason", reason);
  const QByteArray body = Compact(object);
  LogBody("audit body:", body);
  return body;
}

QByteArray GenerateJson::MapToJson(const QVariantMap& map) {
  // Variant types without a JSON counterpart are stored as their text, or as null when that text
  // is empty.
  const QByteArray body = Compact(QJsonObject::fromVariantMap(map));
  LogBody("map body:", body);
  return body;
}

QByteArray GenerateJson::BuildSaveCaseFilesJson(const QString& caseId, const FileStat& file) {
  // The entry copies the record as it is now. A later change to the name, key or URL does not
  // reach a body already stored in jsonData, so those members must be final before the call.
  QJsonObject entry;
  entry.insert("fileKeyId", file.fileType);
  entry.insert("fileName", file.fileName);
  entry.insert("fileUrl", file.fileUrl);
  entry.insert("fileUrlQiNi", file.fileUrlQiNiu);
  QJsonObject object;
  object.insert("caseId", caseId);
  object.insert("cmFileInfoAddVoList", QJsonArray{entry});
  object.insert("updateTime", IsoTime(file.updateTime));
  qDebug().noquote() << "save files updateTime:" << IsoTime(file.updateTime);
  return Compact(object);
}

QByteArray GenerateJson::BuildCreateSchemeJson(const QList<FileStat>& uploaded, const QList<SubmitSchemeInfo>& schemes,
                                               const QList<SchemeFileEntry>& schemeFiles,
                                               const QList<SchemeGumEntry>& gumFiles, const QString& caseId,
                                               const int& process, const bool& isDoctorScheme) {
  // Plans, files and gum entries are joined by schemeName: each plan collects the entries bearing
  // its name, and two plans with equal names would collect the same ones. Entries that name no
  // plan in `schemes` are left out.
  QJsonArray schemeList;
  for (const SubmitSchemeInfo& scheme : schemes) {
    QJsonArray fileList;
    for (const SchemeFileEntry& entry : schemeFiles) {
      if (entry.schemeName != scheme.schemeName) continue;
      const FileStat* file = FirstUploadedIn(uploaded, entry.uploadedPath);
      // An entry whose file is not among the uploaded ones is dropped without a message, so the
      // plan can list fewer files than schemeFiles holds.
      if (!file) continue;
      QJsonObject item = PlanFileItem(*file);
      // The kind comes from the uploaded record, not from the entry. Kinds 13, 15 and 17 take the
      // upper step count, 14, 16 and 18 the lower one, and 13 and 14 also get the attachment
      // steps. With 20 upper steps and attachments at 2 and 5, kind 13 gets "2,5" and 20, while
      // kind 15 gets just 20.
      switch (file->fileType) {
        case 13:
          item.insert("installAttachSteps", JoinSteps(scheme.upperAttachSteps));
          item.insert("stepNum", scheme.upperStepCount);
          break;
        case 15:
        case 17:
          item.insert("stepNum", scheme.upperStepCount);
          break;
        case 14:
          item.insert("installAttachSteps", JoinSteps(scheme.lowerAttachSteps));
          item.insert("stepNum", scheme.lowerStepCount);
          break;
        case 16:
        case 18:
          item.insert("stepNum", scheme.lowerStepCount);
          break;
        default:
          break;
      }
      fileList.append(item);
    }
    for (const FileStat& file : uploaded) {
      // No plan name is checked here, so every plan in the body lists each uploaded fileList.json.
      if (!file.fileName.contains(QLatin1String("fileList.json"))) continue;
      QJsonObject item = PlanFileItem(file);
      item.insert("stepNum", 0);
      fileList.append(item);
    }

    QJsonArray upperGums;
    QJsonArray lowerGums;
    for (const SchemeGumEntry& gum : gumFiles) {
      if (gum.schemeName != scheme.schemeName) continue;
      const FileStat* file = FirstUploadedIn(uploaded, gum.uploadedPath);
      if (!file) continue;
      QJsonObject item;
      item.insert("stepIndex", gum.stepIndex);
      item.insert("fileUrl", file->fileUrl);
      // Only kinds 19 and 20 are kept; a gum file of another kind is found but goes into neither
      // array. Within an array the order is that of gumFiles.
      if (file->fileType == 19) upperGums.append(item);
      if (file->fileType == 20) lowerGums.append(item);
    }
    QJsonArray ctmList;
    const auto addCtm = [&](int fileType, const char* key, const QJsonArray& gums, const QString& tpFileName) {
      // A jaw without gum files gets no entry at all rather than an empty one. Three files of kind
      // 19 and none of kind 20 give a ctmList with one entry, whose gumInfo holds three
      // "upperGums".
      if (gums.isEmpty()) return;
      QJsonObject ctm;
      ctm.insert("caseId", caseId);
      ctm.insert("fileType", fileType);
      ctm.insert("schemeId", 0);
      ctm.insert("tpFileName", tpFileName);
      ctm.insert("gumInfo", QJsonObject{{QLatin1String(key), gums}});
      ctmList.append(ctm);
    };
    addCtm(19, "upperGums", upperGums, scheme.upperFileName);
    addCtm(20, "lowerGums", lowerGums, scheme.lowerFileName);

    QJsonObject object;
    object.insert("cmSchemeFileVoList", fileList);
    object.insert("cmSchemeCtmVoList", ctmList);
    object.insert("message", scheme.message);
    object.insert("schemeName", scheme.schemeName);
    object.insert("seqNum", scheme.seqNum);
    object.insert("tpMemo", scheme.tpMemo);
    schemeList.append(object);
  }

  QJsonObject body;
  body.insert("caseId", caseId);
  body.insert("process", process);
  body.insert("isDoctorScheme", isDoctorScheme);
  body.insert("cmSchemeListVoList", schemeList);
  // The bytes to send are made from the full body; the log gets a separately masked copy.
  const QByteArray bytes = Compact(body);
  LogBody("create plan body:", Compact(PlanBodyForLog(body).toObject()));
  return bytes;
}

// ---- parsers ----

QString GenerateJson::PatientNameShortForm(const QString& patientNamePy) {
  // The part after the first semicolon is cut to three characters; a shorter one gets a single
  // underscore and is not padded to three. So "x;abcd" gives "abc", "x;ab" gives "ab_", "x;a"
  // gives "a_", and a text without a semicolon gives "_".
  const QStringList parts = patientNamePy.split(';');
  const QString part = parts.size() >= 2 ? parts.at(1) : QString();
  if (part.size() == 3) return part;
  if (part.size() > 3) return part.left(3);
  return part + QLatin1Char('_');
}

// An empty result stands alike for a broken reply, missing data and a token that is not text.
QString GenerateJson::ParseToken(const QByteArray& reply) { return Text(DataOf(reply).toObject(), "token"); }

UserInfo GenerateJson::ParseUserInfo(const QByteArray& reply) {
  // If the reply has no usable data, the user comes back with id 0 and empty texts.
  const QJsonObject data = DataOf(reply).toObject();
  UserInfo user;
  user.id = Number(data, "id");
  user.userName = Text(data, "userName");
  user.position = Text(data, "position");
  // The server's password member is not kept: nothing needs it and a copy
  // in memory is one more place for it to leak from.
  user.wxCode = Text(data, "wxCode");
  user.telephone = Text(data, "telephone");
  user.userIcon = Text(data, "userIcon");
  user.account = Text(data, "account");
  user.assortDeptId = Number(data, "assortDeptId");
  return user;
}

CaseDetail GenerateJson::ParsePatientInfo(const QByteArray& reply) {
  const QJsonObject data = DataOf(reply).toObject();
  CaseDetail detail;
  detail.caseId = Text(data, "caseId");
  detail.patientName = Text(data, "patientName");
  const QJsonValue gender = data.value(QStringLiteral("gender"));
  // The text stays unset when the reply gives no number, so an unknown gender is not shown as
  // either one. Zero selects the second text, any other whole number the first.
  if (gender.isDouble()) detail.gender = Number(gender) != 0 ? QStringLiteral("男") : QStringLiteral("女");
  detail.age = Number(data, "age");
  return detail;
}

CaseMarkup GenerateJson::ParseCaseMarkup(const QByteArray& reply) {
  const QJsonObject data = DataOf(reply).toObject();
  CaseMarkup markup;
  const QStringList parts = Text(data, "patientNamePy").split(';');
  // Stricter than PatientNameShortForm: exactly two parts are required, and the second is kept at
  // full length. "x;abcd" gives "abcd", but "x;abcd;y" leaves the name empty.
  if (parts.size() == 2) markup.patientNamePy = parts.at(1);
  markup.refetchCount = Number(data, "refetchCount");
  return markup;
}

QList<PatientListData> GenerateJson::ParseCaseList(const QByteArray& reply, int& pageNum, int& pages, int& total) {
  const QJsonObject data = DataOf(reply).toObject();
  // Each of the three outputs is written only when the reply holds a number for it. Otherwise the
  // caller's value stays, so the caller must set all three beforehand.
  if (data.value("pageNum").isDouble()) pageNum = Number(data.value("pageNum"));
  if (data.value("pages").isDouble()) pages = Number(data.value("pages"));
  if (data.value("total").isDouble()) total = Number(data.value("total"));
  return ParseRows(data.value("list"), true);
}

QList<PatientListData> GenerateJson::ParseRefetchCaseList(const QByteArray& reply) {
  return ParseRows(DataOf(reply).toObject().value("list"), false);
}

QList<AuditProcessInfo> GenerateJson::ParseAuditProcess(const QByteArray& reply) {
  return ReadEach<AuditProcessInfo>(DataOf(reply), [](const QJsonObject& object) {
    AuditProcessInfo info;
    info.seqNum = Number(object, "seqNum");
    info.auditProcess = QString::fromLocal8Bit(Text(object, "auditProcess").toLocal8Bit());
    info.auditProcessEn = Text(object, "auditProcessEn");
    return info;
  });
}

QList<SchemeBriefInfo> GenerateJson::ParseSchemeList(const QByteArray& reply) {
  const auto read = [](const QJsonObject& object) {
    SchemeBriefInfo info;
    info.schemeName = Text(object, "schemeName");
    info.recNum = Number(object, "recNum");
    info.seqNum = Number(object, "seqNum");
    info.approveStatus = Number(object, "approveStatus");
    info.caseCategories = Number(object, "caseCategories");
    return info;
  };
  // Elements that are not objects are passed over here, so [{...}, null] gives one plan. The other
  // lists would add a record of default values for the null.
  return ReadEach<SchemeBriefInfo>(DataOf(reply), read, true);
}

QList<SchemeRecordInfo> GenerateJson::ParseSchemeDetail(const QByteArray& reply) {
  const auto readScheme = [](const QJsonObject& show) {
    SchemeInfo scheme;
    scheme.seqNum = Number(show, "seqNum");
    scheme.schemeName = Text(show, "schemeName");
    const QJsonValue isPass = show.value("isPass");
    // A missing member counts as 0, while an explicit null or a text ends in the last branch as
    // -1. Numbers are kept as sent, and true and false become 1 and 0.
    if (isPass.isUndefined())
      scheme.isPass = 0;
    else if (isPass.isDouble())
      scheme.isPass = Number(isPass);
    else if (isPass.isBool())
      scheme.isPass = isPass.toBool() ? 1 : 0;
    else
      scheme.isPass = -1;
    scheme.status = Number(show, "status");
    scheme.updateTime = Time(show, "updateTime");
    scheme.description = Text(show, "description");
    for (const QJsonValue& fileValue : show.value("cmSchemeInfoFileVoList").toArray()) {
      if (!fileValue.isObject()) continue;
      const QJsonObject file = fileValue.toObject();
      const QJsonValue type = file.value("fileType");
      if (!type.isDouble()) continue;
      // When several files share kind 13 or 14, the last one in the reply gives the name.
      if (Number(type) == 13) scheme.upperFileName = Text(file, "fileName");
      if (Number(type) == 14) scheme.lowerFileName = Text(file, "fileName");
    }
    return scheme;
  };
  return ReadEach<SchemeRecordInfo>(DataOf(reply), [&readScheme](const QJsonObject& object) {
    SchemeRecordInfo record;
    record.recNum = Number(object, "recNum");
    record.createTime = Time(object, "createTime");
    // An element that is no object still adds a plan, with empty texts and isPass 0.
    record.schemes = ReadEach<SchemeInfo>(object.value("cmSchemeInfoShowVoList"), readScheme);
    return record;
  });
}

QList<FileStat> GenerateJson::ParseRemoteFileList(const QByteArray& reply) {
  return ReadEach<FileStat>(DataOf(reply), [](const QJsonObject& object) {
    FileStat file;
    // The server's name goes to webName and fileName stays empty. FileCompare pairs records by
    // fileName, so it has to be filled in before the list is compared.
    file.webName = Text(object, "fileName");
    file.fileUrl = Text(object, "fileUrl");
    file.updateTime = Time(object, "updateTime");
    file.fileType = Number(object, "fileKeyId");
    file.fileUrlQiNiu = Text(object, "fileUrlQiNiu").replace('+', ' ');
    const QJsonValue size = object.value("fileSize");
    // Below 9.0e15 a double holds every whole number exactly and the cast fits qint64. A negative,
    // larger or non-numeric size leaves announcedSize at -1, meaning none was given.
    if (size.isDouble() && size.toDouble() >= 0 && size.toDouble() < 9.0e15)
      file.announcedSize = static_cast<qint64>(size.toDouble());
    return file;
  });
}

QString GenerateJson::ParseSoftVersion(const QByteArray& reply, int& updateFlag) {
  const QJsonObject data = DataOf(reply).toObject();
  // The caller's flag stays as it was when the reply has no number for it.
  if (data.value("updateFlag").isDouble()) updateFlag = Number(data.value("updateFlag"));
  return Text(data, "softVersion");
}

QVariant GenerateJson::ParseDataVariant(const QByteArray& reply) {
  const QJsonValue data = DataOf(reply);
  switch (data.type()) {
    case QJsonValue::String:
      return data.toString();
    case QJsonValue::Double:
      // Numbers come back as int, so 3.7 becomes 3 and values beyond the range of int stop at its
      // limits.
      return Number(data);
    case QJsonValue::Bool:
      return data.toBool();
    case QJsonValue::Object:
    case QJsonValue::Array:
    case QJsonValue::Null:
      // These stay wrapped as a QJsonValue, so the receiver has to ask the variant for that type.
      return QVariant::fromValue(data);
    case QJsonValue::Undefined:
    default:
      // Missing data gives a variant holding an empty text. It is still valid, so isValid() does
      // not reveal a failed reply.
      return QVariant(QString());
  }
}

bool GenerateJson::ParseDataBool(const QByteArray& reply) {
  const QJsonValue data = DataOf(reply);
  // Only a JSON true counts: the number 1, the text "true" and a broken reply all read as false.
  return data.isBool() && data.toBool();
}

QString GenerateJson::ParseDataString(const QByteArray& reply) {
  const QJsonValue data = DataOf(reply);
  return data.isString() ? data.toString() : QString();
}

std::vector<QString> GenerateJson::ParseDataStringList(const QByteArray& reply) {
  std::vector<QString> list;
  // An element that is not text becomes an empty string rather than being skipped, so positions
  // match the reply: ["a", 5, "b"] gives "a", "" and "b".
  for (const QJsonValue& element : DataOf(reply).toArray())
    list.push_back(element.isString() ? element.toString() : QString(""));
  return list;
}
