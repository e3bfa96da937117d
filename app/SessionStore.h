#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <tuple>

// The logged-in user as the server's user record gives it. The password is
// held in memory only: no screen shows it, nothing logs or stores it.
struct UserInfo {
  int id = 0;
  QString userName;
  QString position;
  QString password;
  QString wxCode;
  QString telephone;
  QString userIcon;
  QString account;
  int assortDeptId = 0;
};

using CaseActionMap = QMap<QString, QString>;
// action1, action2, action1Judge, action2Judge, actionTips, actionTips1
using CaseActionMaps =
    std::tuple<CaseActionMap, CaseActionMap, CaseActionMap, CaseActionMap, CaseActionMap, CaseActionMap>;

// The logged-in user, the user's permission ids and role, and the per-status
// action tables of the case list. Process-wide; GUI thread only.
class SessionStore : public QObject {
  Q_OBJECT

 public:
  // The server's case states.
  enum CaseStatus {
    CLINICAL_SITUATIONS_IS_NULL = 0,
    STL_IS_NULL = 4,
    EXPRESS_IS_NULL = 6,
    TEMPORARY_CASE = 8,
    TO_RECEIVE_CASE = 10,
    MECHANIC_SUPERVISOR_REJECTED = 11,
    TO_ALLOCATION_CASE = 12,
    MODEL_PROCESSING = 15,
    IS_ALIGN_CASE = 18,
    TO_DIY_MANUFACTURE_AUDIT = 20,
    DIY_MANUFACTURE_REJECTED = 21,
    TO_PROFESSIONAL_AUDIT = 24,
    SPECIALIST_REJECTED = 25,
    TO_DOCTOR_AUDIT = 27,
    DOCTOR_REJECTED = 28,
    FIRST_PRODUCTION = 30,
    TO_DIY_PRODUCTION_AUDIT = 32,
    DIY_PRODUCTION_REJECTED = 33,
    PLANNED_PRODUCTION_CASE = 35,
    IN_PRODUCTION_CASE = 37,
    DELIVER_GOODS = 40,
    DELIVER_GOODS_WAIT = 42,
    ALL_ALIGNER_SENT = 44,
    RESTART_CASE = 46,
    PRODUCTION_COMPLETE = 50,
  };
  Q_ENUM(CaseStatus)

  static SessionStore& GetInstance();

  void SetUserInfo(const UserInfo& user);
  UserInfo GetUserInfo() const;
  void SetPermissions(const QStringList& permissions);
  QStringList GetPermissions() const;
  // Exact, case-sensitive membership.
  bool HasPermission(const QString& id) const;
  void SetRoleId(const QString& roleId);
  QString GetRoleId() const;
  bool IsRoleId(const QString& roleId) const;
  // Role identifier n (1-7) of the server's user roles: the setting
  // "Role/roleId<n>", the fixed table of the program when unset; empty for
  // any other n.
  static QString RoleIdentifier(int n);
  // The user's role is role identifier n.
  bool IsRoleId(int n) const;
  bool IsUserDept(int deptId) const;

  // Fills the six tables from ":/json/actionToStatus.json" in the language of
  // the moment (English unless the language file says Chinese or nothing).
  void LoadCaseActionTable();
  CaseActionMaps GetCaseActionMaps() const;

  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

 private:
  SessionStore() = default;

  static UserInfo user;
  static QStringList permissions;
  static QString roleId;
  static CaseActionMap action1;
  static CaseActionMap action2;
  static CaseActionMap action1Judge;
  static CaseActionMap action2Judge;
  static CaseActionMap actionTips;
  static CaseActionMap actionTips1;
};
