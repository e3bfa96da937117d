/*
 * Holds users, cases and stored objects in memory, and supplies the hashing, signing and random
 * text helpers that go with them. Load fills the members from a folder and has to come first;
 * until then lookups find nothing. Later calls search or change those members, and the code here
 * writes nothing back to disk, so changes last as long as the store object. Passwords are checked
 * by hashing the salt and the given text again and comparing hex strings. Nothing here takes a
 * lock, so calls from several threads need one outside.
 */
#include "CaseStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "JsonUtil.h"

namespace fs = std::filesystem;

namespace caseserver {

namespace {

// Two lowercase digits per byte, high half first: 0x3f gives "3f".
std::string Hex(const unsigned char* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

bool ReadFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// An optional file that can't be read counts as success and leaves `out` as it was. A file that is
// read but doesn't parse fails either way.
bool ReadJsonFile(const fs::path& path, Json::Value& out, bool required, std::string* error) {
  std::string text;
  if (!ReadFile(path, text)) {
    if (required && error) *error = "cannot read " + path.string();
    return !required;
  }
  if (!ParseJson(text, out)) {
    if (error) *error = "not valid JSON: " + path.string();
    return false;
  }
  return true;
}

}  // namespace

// The salt goes before the password. Changing that order or the digest would make every stored
// hash fail to match.
std::string PasswordHash(const std::string& salt, const std::string& password) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const std::string input = salt + password;
  EVP_Digest(input.data(), input.size(), digest, &size, EVP_sha256(), nullptr);
  return Hex(digest, size);
}

std::string HmacSha256Hex(const std::string& key, const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), digest, &size))
    throw std::runtime_error("HMAC failed");
  return Hex(digest, size);
}

// The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both. Its time
// doesn't depend on where the texts differ.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The text is twice as long as the byte count: 8 bytes give 16 characters.
std::string RandomHex(size_t bytes) {
  std::string buffer(bytes, '\0');
  // A token or salt from a failed source would be guessable: no value at all.
  if (bytes > 4096 || RAND_bytes(reinterpret_cast<unsigned char*>(&buffer[0]), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no secure random bytes");
  return Hex(reinterpret_cast<const unsigned char*>(buffer.data()), bytes);
}

bool CaseStore::Load(const std::string& folder, std::string* error) {
  const fs::path root(folder);
  if (!fs::is_directory(root)) {
    if (error) *error = "store folder not found: " + folder;
    return false;
  }
  if (!ReadJsonFile(root / "users.json", users_, true, error)) return false;
  if (!ReadJsonFile(root / "cases.json", cases_, true, error)) return false;
  if (!ReadJsonFile(root / "server.json", server_, false, error)) return false;
  // Valid JSON may still be an object or a number, while the searches below walk arrays of
  // records.
  if (!users_.isArray() || !cases_.isArray()) {
    if (error) *error = "users.json and cases.json must hold arrays";
    return false;
  }
  const fs::path objects = root / "objects";
  if (fs::is_directory(objects)) {
    for (const auto& entry : fs::recursive_directory_iterator(objects)) {
      if (!entry.is_regular_file()) continue;
      std::string bytes;
      // The key is the path below "objects" with forward slashes on every platform:
      // objects/a/b.png becomes "a/b.png".
      if (ReadFile(entry.path(), bytes)) objects_[fs::relative(entry.path(), objects).generic_string()] = bytes;
    }
  }
  return true;
}

// Returns the user's id, -2 for a wrong password or -1 for an unknown account. The first record
// with the account name decides.
int CaseStore::CheckLogin(const std::string& account, const std::string& password) const {
  for (const auto& user : users_) {
    if (Text(user, "account") != account) continue;
    const std::string expected = Text(user, "passwordSha256");
    const std::string actual = PasswordHash(Text(user, "passwordSalt"), password);
    const bool same =
        expected.size() == actual.size() && CRYPTO_memcmp(expected.data(), actual.data(), actual.size()) == 0;
    return same ? Number(user, "id") : -2;
  }
  return -1;
}

bool CaseStore::CheckPassword(int userId, const std::string& password) const {
  for (const auto& user : users_)
    if (Number(user, "id") == userId) return CheckLogin(Text(user, "account"), password) == userId;
  return false;
}

// Each change draws a new salt, so setting the same password again stores a different hash. An
// unknown id changes nothing.
void CaseStore::SetPassword(int userId, const std::string& password) {
  Json::Value* user = FindUser(userId);
  if (!user) return;
  const std::string salt = RandomHex(8);
  (*user)["passwordSalt"] = salt;
  (*user)["passwordSha256"] = PasswordHash(salt, password);
}

// The pointer leads into users_ itself, so writes through it change the store.
Json::Value* CaseStore::FindUser(int id) {
  for (auto& user : users_)
    if (Number(user, "id") == id) return &user;
  return nullptr;
}

Json::Value* CaseStore::FindUserByTelephone(const std::string& telephone) {
  for (auto& user : users_)
    if (!telephone.empty() && Text(user, "telephone") == telephone) return &user;
  return nullptr;
}

Json::Value* CaseStore::FindCase(const std::string& caseId) {
  for (auto& item : cases_)
    if (Text(item, "caseId") == caseId) return &item;
  return nullptr;
}

// Removes the first match only. Later cases move down one index, so pointers from FindCase must
// not be kept across this call.
bool CaseStore::RemoveCase(const std::string& caseId) {
  for (Json::ArrayIndex i = 0; i < cases_.size(); ++i) {
    if (Text(cases_[i], "caseId") != caseId) continue;
    Json::Value removed;
    cases_.removeIndex(i, &removed);
    return true;
  }
  return false;
}

bool CaseStore::GetObject(const std::string& key, std::string& bytes) const {
  const auto it = objects_.find(key);
  if (it == objects_.end()) return false;
  bytes = it->second;
  return true;
}

bool CaseStore::HasObject(const std::string& key) const { return objects_.count(key) > 0; }

// -1 means no such object, which keeps it apart from an empty one with size 0.
long long CaseStore::ObjectSize(const std::string& key) const {
  const auto found = objects_.find(key);
  return found == objects_.end() ? -1 : static_cast<long long>(found->second.size());
}

void CaseStore::PutObject(const std::string& key, const std::string& bytes) { objects_[key] = bytes; }

}  // namespace caseserver
