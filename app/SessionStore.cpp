/*
 * Holds the signed-in user's record, permissions and role, and the status-to-text tables, in
 * static members behind a single instance. The setters overwrite and the getters return copies, so
 * a copy taken earlier does not follow later changes. Role checks compare the stored id with
 * identifiers that the settings can override. The action tables stay empty until
 * LoadCaseActionTable has read them from a bundled JSON resource.
 */
#include "SessionStore.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QSettings>

#include "IniSetting.h"

UserInfo SessionStore::user;
QStringList SessionStore::permissions;
QString SessionStore::roleId;
CaseActionMap SessionStore::action1;
CaseActionMap SessionStore::action2;
CaseActionMap SessionStore::action1Judge;
CaseActionMap SessionStore::action2Judge;
CaseActionMap SessionStore::actionTips;
CaseActionMap SessionStore::actionTips1;

SessionStore& SessionStore::GetInstance() {
  static SessionStore instance;
  return instance;
}

void SessionStore::SetUserInfo(const UserInfo& info) { user = info; }
UserInfo SessionStore::GetUserInfo() const { return user; }
void SessionStore::SetPermissions(const QStringList& list) { permissions = list; }
QStringList SessionStore::GetPermissions() const { return permissions; }
bool SessionStore::HasPermission(const QString& id) const { return permissions.contains(id, Qt::CaseSensitive); }
void SessionStore::SetRoleId(const QString& id) { roleId = id; }
QString SessionStore::GetRoleId() const { return roleId; }
bool SessionStore::IsRoleId(const QString& id) const { return id == roleId; }
QString SessionStore::RoleIdentifier(int n) {
  // The server's seven user roles; the demo store's user carries role 5.
  static const char* const kDefaults[7] = {"1a7c3e5f9b2d4068a1c3e5f7092b4d6e", "2b8d4f6a0c3e5179b2d4f6a8103c5e7f",
                                           "3c9e5a7b1d4f628ac3e5a7b9214d6f80", "4d0f6b8c2e5a739bd4f6b8c0325e7a91",
                                           "5d1e0c3a9b7f4e2d8c6a1b0f3e9d7c5a", "6e2a8c0d4f6b95a1e6a8c0d2547f9b13",
                                           "7f3b9d1e5a7ca6b2f7b9d1e3658a0c24"};
  // This check also keeps the index n - 1 inside the table of defaults.
  if (n < 1 || n > 7) return QString();
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  // The default applies only when the key is absent; a key present with empty text gives an empty
  // identifier, which IsRoleId(int) then never matches.
  return settings.value(QString("Role/roleId%1").arg(n), QString(kDefaults[n - 1])).toString();
}

bool SessionStore::IsRoleId(int n) const {
  const QString id = RoleIdentifier(n);
  // Without the empty check, an out-of-range n would match a user whose role has not been set,
  // because both strings are empty.
  return !id.isEmpty() && id == roleId;
}

bool SessionStore::IsUserDept(int deptId) const { return deptId == user.assortDeptId; }

void SessionStore::LoadCaseActionTable() {
  const int language = IniSetting::GetLanguage();
  const bool english = language != -1 && language != 0;

  QFile file(":/json/actionToStatus.json");
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) {
    qDebug() << QString::fromUtf8("JSON解析错误:") << error.errorString();
    return;
  }

  QStringList statuses;
  const QMetaEnum meta = QMetaEnum::fromType<CaseStatus>();
  // The enum's numbers, not its names, are the JSON keys: STL_IS_NULL is looked up as "4".
  for (int i = 0; i < meta.keyCount(); ++i) statuses << QString::number(meta.value(i));

  const QJsonObject root = doc.object();
  if (!root.contains("actionToStatus") || !root.value("actionToStatus").isObject()) return;
  const QJsonObject tables = root.value("actionToStatus").toObject();

  // A missing member leaves the table as it was, while a member that is not an object empties it.
  // Only keys equal to a CaseStatus value are copied, so a new status needs an enum entry as well
  // as its JSON text.
  auto fill = [&](CaseActionMap& table, const QString& member) {
    if (!tables.contains(member)) return;
    table.clear();
    const QJsonValue value = tables.value(member);
    if (!value.isObject()) return;
    const QJsonObject object = value.toObject();
    for (const QString& status : statuses) {
      if (object.contains(status)) table.insert(status, object.value(status).toString());
    }
  };
  const QString suffix = english ? "_en" : "";
  fill(action1, "action1" + suffix);
  fill(action2, "action2" + suffix);
  // The two judge tables have no language variant, so they are read under the same name in either
  // language.
  fill(action1Judge, "action1Judge");
  fill(action2Judge, "action2Judge");
  fill(actionTips, "actionTips" + suffix);
  fill(actionTips1, "actionTips1" + suffix);
}

CaseActionMaps SessionStore::GetCaseActionMaps() const {
  return {action1, action2, action1Judge, action2Judge, actionTips, actionTips1};
}
