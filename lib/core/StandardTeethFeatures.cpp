/*
 * Turns a JSON text of named points per tooth into a map for one jaw, and builds the path at which
 * that text is kept. ReadStandardTeethFeatures checks the file's size, loads it and hands the text
 * to ParseStandardTeethFeatures, which looks up the jaw's sixteen ids. The path functions share
 * one folder override, so a test has to set it before asking for a path.
 */
#include "core/StandardTeethFeatures.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <json/json.h>

#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "core/MouthObject.h"

namespace fs = std::filesystem;

namespace {

// The shipped file is a few kilobytes; anything far larger is not ours.
constexpr std::uintmax_t kMaxFeatureFileBytes = 4u << 20;
constexpr const char* kFeatureNames[] = {"FA", "FAUp", "Root", "Mesial", "Distal"};

// A part that is no number becomes 0, so "1,x,3" gives (1, 0, 3), while "1,2" has too few parts
// and gives the default vector.
CVector3d ParsePoint(const std::string& text) {
  const std::vector<std::string> parts = SplitString(text, ',');
  if (parts.size() != 3) return CVector3d();
  return CVector3d(std::atof(parts[0].c_str()), std::atof(parts[1].c_str()), std::atof(parts[2].c_str()));
}

}  // namespace

StandardTeethFeatures ParseStandardTeethFeatures(const std::string& text, ArchType arch) {
  StandardTeethFeatures features;
  if (arch != kUpperArch && arch != kLowerArch) return features;
  Json::Value root;
  Json::CharReaderBuilder builder;
  builder["stackLimit"] = 64;
  std::string errors;
  std::istringstream stream(text);
  // The parser throws past its nesting limit rather than failing.
  try {
    if (!Json::parseFromStream(builder, stream, &root, &errors) || !root.isObject()) return features;
  } catch (const std::exception& e) {
    LOG_WARNING("standard tooth features cannot be read: ", e.what());
    return features;
  }
  // The jaw's ids are consecutive: an arch value of 1 gives 17 to 32.
  for (ToothID id = 16 * arch + 1; id <= 16 * arch + 16; ++id) {
    const std::string name = std::to_string(id);
    const Json::Value* entries = root.find(name.data(), name.data() + name.size());
    if (!entries || !entries->isArray()) continue;
    StandardToothFeatures points;
    for (const Json::Value& entry : *entries) {
      if (!entry.isObject()) continue;
      for (const char* key : kFeatureNames) {
        const Json::Value* value = entry.find(key, key + std::char_traits<char>::length(key));
        // A value that is no string leaves the name absent, whereas a malformed string still
        // stores a point.
        if (value && value->isString()) points[key] = ParsePoint(value->asString());
      }
    }
    // Stored even when no point was found, so a present id may hold an empty map.
    features[id] = points;
  }
  return features;
}

StandardTeethFeatures ReadStandardTeethFeatures(const std::string& path, ArchType arch) {
  const fs::path file = fs::u8path(AnsiToUtf8(path));
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  // The size is tested before reading, so an oversized file is never loaded into memory.
  if (ec || size > kMaxFeatureFileBytes) {
    LOG_WARNING("no usable standard tooth features at ", path);
    return {};
  }
  std::ifstream in(file);
  if (!in.is_open()) return {};
  std::string text;
  for (std::string line; std::getline(in, line);) text += line + "\n";
  return ParseStandardTeethFeatures(text, arch);
}

namespace {
std::string& FolderForTests() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string StandardToothFolderPath(bool convert) {
  // The override is returned as it stands and ignores convert.
  if (!FolderForTests().empty()) return FolderForTests();
  return MouthObject::GetExePath(convert) + "StandardTooth/";
}

void SetStandardToothFolderForTests(const std::string& folder) { FolderForTests() = folder; }

std::string StandardTeethFeaturesPath() { return StandardToothFolderPath(false) + "features.json"; }
