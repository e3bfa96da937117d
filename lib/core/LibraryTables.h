#pragma once

#include <map>
#include <string>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

// Attachment kind (0-30, the attachment factory's order) to its two-character
// shape code: family letter and variant digit; family h has three variants.
MOLVRALIB_API const std::map<int, std::string>& AttachmentTypeCodes();

// ToothID (0-32) to the word of its quadrant: 0 "N", 1-8 "ONE", 9-16 "TWO",
// 17-24 "THREE", 25-32 "FOUR".
MOLVRALIB_API const std::map<ToothID, std::string>& ToothQuadrantWords();
