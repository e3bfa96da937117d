#pragma once

#include <string>

#include "core/MolvraLibExport.h"

// The occlusal plane record of the case. Only construction and the read entry
// exist so far; the plane file comes with the occlusion work.
class MOLVRALIB_API OcclusalPlaneData {
 public:
  OcclusalPlaneData() = default;
  // Reads "UserDataInfo/OcclusalPlaneData.dat" of the folder; a missing file
  // leaves the record as it was.
  void ReadFromFile(const std::string& patientPath);

  double origin[3] = {0, 0, 0};
  double normal[3] = {0, 0, 1};
};
