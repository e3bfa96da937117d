#pragma once

#include <string>

#include "core/MolvraLibExport.h"

// Removal of whole folders of a case, kept inside the case: the work path
// must be absolute and name a case folder, and the target one direct folder
// of it. Links are removed as links, never followed.

// A case id of the program's rule: one or more of A-Z, a-z, 0-9, '_' and '-'.
MOLVRALIB_API bool IsValidCaseIdName(const std::string& id);

// The canonical form of the work path (UTF-8, with or without a trailing
// separator), empty when it is empty, relative, missing or its last folder is
// no valid case id.
MOLVRALIB_API std::string CanonicalCaseFolder(const std::string& workPath);

// Whether the case folder holds its case file "<case id>.rtd" (design data).
MOLVRALIB_API bool CaseHoldsDesignData(const std::string& workPath, const std::string& caseId);

// Deletes the folder `name` (a single valid folder name, no separators)
// directly inside the case folder, with its contents. True when it is gone
// afterwards (also when it was never there); false, with an error logged and
// nothing removed, when the work path or the name is refused.
MOLVRALIB_API bool DeleteCaseSubfolder(const std::string& workPath, const std::string& name);

// A program-data name written with backslashes ("images\toothid\") with
// forward slashes, as every platform's file API takes them.
MOLVRALIB_API std::string ProgramDataName(const std::string& name);
// The program folder followed by that name (UTF-8).
MOLVRALIB_API std::string ProgramDataPath(const std::string& name);
