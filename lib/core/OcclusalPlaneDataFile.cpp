/*
 * Opens the plane file of a case folder and passes it to the stream reader, or sets the default
 * plane.
 */
#include <filesystem>
#include <fstream>

#include "core/OcclusalPlaneData.h"
#include "core/MeshPathUtils.h"

namespace fs = std::filesystem;

bool OcclusalPlaneData::ReadFromFile(std::string patientPath) {
  std::ifstream in(fs::u8path(AnsiToUtf8(patientPath) + kFileName), std::ios::binary);
  if (!in.is_open()) {
    SetDefaultPlane();
    return false;
  }
  return ReadFromStream(in);
}
