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

// The feature file's path beside the program.
MOLVRALIB_API std::string StandardTeethFeaturesPath();
