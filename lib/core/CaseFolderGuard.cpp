/*
 * Checks a case's work path and folder names before a case file is looked up or a folder deleted.
 * CanonicalCaseFolder resolves the path, and the design-data test and the deletion both start from
 * its result, taking an empty string as refusal. The last two functions build paths to the
 * program's own data instead.
 */
#include "core/CaseFolderGuard.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/ConsoleLog.h"
#include "core/MouthObject.h"
#include "korvel/CCommonMethod.h"

namespace fs = std::filesystem;

bool IsValidCaseIdName(const std::string& id) {
  if (id.empty()) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    // Dots and separators are outside these ranges, so names such as ".." or "a/b" fail and an
    // accepted id is one plain path component.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string CanonicalCaseFolder(const std::string& workPath) {
  if (workPath.empty()) return std::string();
  const fs::path given = fs::u8path(workPath);
  if (!given.is_absolute()) return std::string();
  std::error_code ec;
  // Resolves links and drops a trailing separator, so filename() below is the real folder's name;
  // a missing path sets ec.
  const fs::path canonical = fs::canonical(given, ec);
  if (ec || !fs::is_directory(canonical, ec)) return std::string();
  if (!IsValidCaseIdName(canonical.filename().u8string())) return std::string();
  return canonical.u8string();
}

bool CaseHoldsDesignData(const std::string& workPath, const std::string& caseId) {
  const std::string folder = CanonicalCaseFolder(workPath);
  if (folder.empty()) return false;
  const fs::path root = fs::u8path(folder);
  std::error_code ec;
  // The case file may bear the given id or the folder's own name; symlink_status lets a link count
  // without following it.
  for (const std::string& id : {caseId, root.filename().u8string()})
    if (IsValidCaseIdName(id) && fs::exists(fs::symlink_status(root / fs::u8path(id + ".rtd"), ec))) return true;
  return false;
}

bool DeleteCaseSubfolder(const std::string& workPath, const std::string& name) {
  const std::string folder = CanonicalCaseFolder(workPath);
  if (folder.empty()) {
    LOG_ERR("refused to delete \"", name, "\": \"", workPath, "\" is no case folder");
    return false;
  }
  if (!IsValidCaseIdName(name)) {
    LOG_ERR("refused to delete \"", name, "\": not a folder name of the case");
    return false;
  }
  const fs::path target = fs::u8path(folder) / fs::u8path(name);
  // Links are removed as links, the target one included.
  if (!CCommonMethod::DeleteDirectory(target.u8string())) {
    LOG_ERR("cannot delete ", target.u8string());
    return false;
  }
  return true;
}

std::string ProgramDataName(const std::string& name) {
  std::string result = name;
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

std::string ProgramDataPath(const std::string& name) { return MouthObject::GetExePath(true) + ProgramDataName(name); }
