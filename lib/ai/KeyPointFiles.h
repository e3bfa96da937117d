#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The key-point files and replies as data, without the scene: reading a JSON
// file or text, the key-point list, the arch value, and the compact writer.
// Every reader is bounded and writes its output only on success.

namespace keypoints {

using Point = std::array<double, 3>;
// ToothID -> KeyPointType -> point in the tooth's own frame.
using KeyPointMap = std::map<int, std::map<int, Point>>;

// Texts and files over this size count as unparsable.
constexpr std::size_t kMaxTextBytes = 16u * 1024u * 1024u;
// Point entries applied per tooth entry; the rest are ignored.
constexpr std::size_t kMaxPointsPerTooth = 64;

// "Mesio" .. "DistantTongue" -> 1..8; 0 for any other text.
int KeyPointTypeFromName(const char* name, std::size_t length);
// nullptr outside 1..8.
const char* KeyPointName(int type);
// The sphere colour of a key point type; grey outside 1..8.
std::array<double, 3> KeyPointColour(int type);

// The file read line by line, each line followed by a line feed. False (text
// untouched) when it cannot be opened or is larger than kMaxTextBytes.
bool ReadTextFile(const std::string& path, std::string& text);
// Parses text as one JSON document (default flags) into a fresh document and
// swaps it into `document` only on success; over kMaxTextBytes is a failure.
bool ParseJsonText(const std::string& text, rapidjson::Document& document);

// The integer the text begins with (decimal digits), 0 when it begins with
// none; absurdly long digit runs give 0 as well (no tooth has such a number).
int LeadingNumber(const char* text, std::size_t length);

struct ToothEntry {
  int fdi = 0;
  // The named points of the entry in list order; a repeated name keeps its
  // last point.
  std::map<int, Point> points;
  std::size_t ignoredPoints = 0;  // entries past kMaxPointsPerTooth
};

// The tooth entries of a key-point list that have a usable "toothId" and a
// "points" array. `integerIds` admits a JSON integer as "toothId" (key-point
// lists); the FeaturePoints file takes strings only. Point entries must be
// [number, number, number, string]; others are skipped, and names that are
// not one of the eight add nothing.
std::vector<ToothEntry> ReadKeyPointList(const rapidjson::Value& list, bool integerIds);

struct ArchValue {
  std::vector<Point> upper;
  std::vector<Point> lower;
};
// "upper" and "lower" of an arch value: objects {"x","y","z"} in order; a
// missing coordinate reads 0, a present one that is not a number skips the
// element, as does an element that is not an object.
ArchValue ReadArchValue(const rapidjson::Value& value);

// The key-point list of the store: one entry per ToothID 1..32 present, FDI
// as a JSON integer, points in type order 1..8.
void BuildKeyPointList(const KeyPointMap& store, rapidjson::Value& list, rapidjson::Document::AllocatorType& allocator);

// Compact serialisation: no white space, shortest round-trip doubles.
std::string WriteCompact(const rapidjson::Value& value);

// Removes `name` (RapidJSON moves the last member into its place) and appends
// the value as the last member. Makes a non-object document an empty object.
void ReplaceMember(rapidjson::Document& document, const char* name, rapidjson::Value& value);

}  // namespace keypoints
