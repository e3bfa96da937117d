#pragma once

#include <json/json.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace caseserver {

// The data the local case server serves, read from a store folder:
//   users.json   [{id, account, passwordSalt, passwordSha256, userName, position,
//                  telephone, wxCode, userIcon, assortDeptId, permissions[]}]
//   cases.json   [{caseId, caseAliasId, patientName, patientNamePy, gender, age,
//                  caseStatus, ..., relatedGroup, files[{fileName, fileKeyId,
//                  key, updateTime}], schemes[...]}]
//   server.json  optional {softVersion, auditProcess[]}
//   objects/     object-storage files, the path below it being the object key
// Changes made through the API stay in memory; the folder is never written.
class CaseStore {
 public:
  bool Load(const std::string& folder, std::string* error);

  // Users: a user id for a matching account and password, -1 for an unknown
  // account, -2 for a wrong password.
  int CheckLogin(const std::string& account, const std::string& password) const;
  bool CheckPassword(int userId, const std::string& password) const;
  void SetPassword(int userId, const std::string& password);
  Json::Value* FindUser(int id);
  Json::Value* FindUserByTelephone(const std::string& telephone);

  Json::Value* FindCase(const std::string& caseId);
  Json::Value& Cases() { return cases_; }
  bool RemoveCase(const std::string& caseId);
  const Json::Value& Server() const { return server_; }

  // Object storage.
  bool GetObject(const std::string& key, std::string& bytes) const;
  void PutObject(const std::string& key, const std::string& bytes);
  bool HasObject(const std::string& key) const;
  // Bytes of a stored object; -1 when there is none.
  long long ObjectSize(const std::string& key) const;

  std::mutex& Mutex() { return mutex_; }

 private:
  Json::Value users_{Json::arrayValue};
  Json::Value cases_{Json::arrayValue};
  Json::Value server_{Json::objectValue};
  std::map<std::string, std::string> objects_;
  std::mutex mutex_;
};

// SHA-256 of salt + password as lower-case hex.
std::string PasswordHash(const std::string& salt, const std::string& password);
// HMAC-SHA-256 of `data` under `key` as lower-case hex.
std::string HmacSha256Hex(const std::string& key, const std::string& data);
// Equal texts, compared in a time that does not depend on where they differ.
bool SameText(const std::string& a, const std::string& b);
// `bytes` random bytes as lower-case hex, from the system's secure source;
// throws std::runtime_error when that source fails.
std::string RandomHex(size_t bytes);

}  // namespace caseserver
