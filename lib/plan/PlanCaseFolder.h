#pragma once

#include <string>

#include "core/ConsoleLog.h"
#include "core/MouthObject.h"

// The plan block's files live in the case folder. Without one (no case open,
// or the case closed) a path built from the empty folder names the program's
// own folder: such a save is refused, with an error naming what is not saved.
inline bool PlanCaseFolderSet(const MouthObject* mouth, const char* what) {
  if (mouth && !mouth->GetPatientPath(true).empty()) return true;
  LOG_ERR("no case folder is open: the ", what, " is not saved");
  return false;
}

// The case file or folder at `relative`; empty without a case folder.
inline std::string PlanCaseFile(const MouthObject* mouth, const char* relative) {
  const std::string folder = mouth ? mouth->GetPatientPath(true) : std::string();
  return folder.empty() ? std::string() : folder + relative;
}
