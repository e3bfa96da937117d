#pragma once

#include <map>
#include <string>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"

// The named points of the standard teeth shipped beside the program
// ("StandardTooth/features.json"): per position a map from "FA", "FAUp",
// "Root", "Mesial" or "Distal" to a point in the standard tooth's frame. The
// caps, the pontics and the mouth all read them through this one reader.
using StandardToothFeatures = std::map<std::string, CVector3d>;
using StandardTeethFeatures = std::map<ToothID, StandardToothFeatures>;

// The jaw's 16 positions from the JSON text: a member that is not an array
// gives no entry, a value that does not split into three parts gives the
// zero vector, and a later element's value wins. Text that does not parse
// gives no entries.
MOLVRALIB_API StandardTeethFeatures ParseStandardTeethFeatures(const std::string& text, ArchType arch);

// Reads the feature file at `path` (ANSI form) for one jaw; a missing,
// oversized or unparsable file gives no entries.
MOLVRALIB_API StandardTeethFeatures ReadStandardTeethFeatures(const std::string& path, ArchType arch);

// The folder of the standard teeth beside the program, "StandardTooth/"
// (`convert` as MouthObject::GetExePath).
MOLVRALIB_API std::string StandardToothFolderPath(bool convert);
// Tests that bring standard teeth of their own read them from a folder of
// their own (with its closing '/'), so that other test programs running
// beside them keep reading the shipped set; empty: beside the program again.
MOLVRALIB_API void SetStandardToothFolderForTests(const std::string& folder);

// The feature file's path in that folder.
MOLVRALIB_API std::string StandardTeethFeaturesPath();
