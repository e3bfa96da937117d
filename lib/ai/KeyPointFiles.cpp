/*
 * Turns key-point JSON text into plain maps and vectors and turns the maps back into JSON.
 * ReadTextFile supplies the text, ParseJsonText makes a document of it, and ReadKeyPointList or
 * ReadArchValue picks out the usable entries and passes over malformed ones. On the way back
 * BuildKeyPointList fills a value, ReplaceMember moves it into a document and WriteCompact gives
 * the text. The functions share nothing but the constant name table, whose row order sets the type
 * numbers.
 */
#include "ai/KeyPointFiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/ToothID.h"

namespace keypoints {

namespace {

struct KeyPointKind {
  const char* name;
  std::array<double, 3> colour;
};

// A row's position is its type less one: "MesioLip" in row 4 is type 5. The lookups below count on
// exactly eight rows, so moving a row renumbers the types.
const KeyPointKind kKinds[] = {
    {"Mesio", {1, 0, 0}},      {"Distant", {0, 1, 0}},           {"Lip", {0, 0, 1}},
    {"Tongue", {1, 1, 0}},     {"MesioLip", {1, 0, 1}},          {"MesioTongue", {0.5, 0, 0.5}},
    {"DistantLip", {0, 1, 1}}, {"DistantTongue", {0, 0.5, 0.5}},
};

bool ReadNumber(const rapidjson::Value& value, double& out) {
  if (!value.IsNumber()) return false;
  out = value.GetDouble();
  return true;
}

// A point entry [x, y, z, name]; false when any element has the wrong type.
bool ReadPointEntry(const rapidjson::Value& entry, Point& point, int& type) {
  // Elements after the fourth are ignored. On false the point may already hold some coordinates,
  // so the caller must drop it.
  if (!entry.IsArray() || entry.Size() < 4) return false;
  for (rapidjson::SizeType i = 0; i < 3; ++i)
    if (!ReadNumber(entry[i], point[i])) return false;
  if (!entry[3].IsString()) return false;
  // An unknown name gives type 0 and still counts as well formed; ReadKeyPointList filters it out.
  type = KeyPointTypeFromName(entry[3].GetString(), entry[3].GetStringLength());
  return true;
}

bool ReadToothId(const rapidjson::Value& entry, bool integerIds, int& fdi) {
  const auto id = entry.FindMember("toothId");
  if (id == entry.MemberEnd()) return false;
  if (id->value.IsString()) {
    // "16" gives 16, and text without leading digits gives 0 yet is accepted, so an entry with fdi
    // 0 can reach the caller.
    fdi = LeadingNumber(id->value.GetString(), id->value.GetStringLength());
    return true;
  }
  if (integerIds && id->value.IsInt()) {
    fdi = id->value.GetInt();
    return true;
  }
  return false;
}

void ReadArchList(const rapidjson::Value& value, const char* name, std::vector<Point>& out) {
  const auto list = value.FindMember(name);
  if (list == value.MemberEnd() || !list->value.IsArray()) return;
  for (const rapidjson::Value& element : list->value.GetArray()) {
    if (!element.IsObject()) continue;
    Point point{0, 0, 0};
    bool usable = true;
    const char* axes[] = {"x", "y", "z"};
    for (int c = 0; c < 3 && usable; ++c) {
      const auto coordinate = element.FindMember(axes[c]);
      // A missing axis keeps the 0 set above: {"x":1,"z":2} becomes (1, 0, 2).
      if (coordinate != element.MemberEnd()) usable = ReadNumber(coordinate->value, point[c]);
    }
    if (usable) out.push_back(point);
  }
}

}  // namespace

// Lengths are compared first, so memcmp stays inside both texts and the name needs no terminator.
int KeyPointTypeFromName(const char* name, std::size_t length) {
  for (int i = 0; i < 8; ++i)
    if (std::strlen(kKinds[i].name) == length && std::memcmp(kKinds[i].name, name, length) == 0) return i + 1;
  return 0;
}

const char* KeyPointName(int type) { return type >= 1 && type <= 8 ? kKinds[type - 1].name : nullptr; }

std::array<double, 3> KeyPointColour(int type) {
  return type >= 1 && type <= 8 ? kKinds[type - 1].colour : std::array<double, 3>{0.5, 0.5, 0.5};
}

bool ReadTextFile(const std::string& path, std::string& text) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  if (!file.is_open()) return false;
  // The files are one line of JSON: the bound holds for the bytes read, never
  // for a line read whole first. One byte past it is enough to refuse.
  std::string all;
  char chunk[64 * 1024];
  while (file) {
    // Never 0, because a text over the bound has already returned: with exactly kMaxTextBytes
    // held, one more byte is asked for, and getting it means refusal.
    const std::size_t room = kMaxTextBytes + 1 - all.size();
    file.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, room)));
    // The last, short read sets the end-of-file and fail flags but still delivers bytes, so they
    // are appended before the loop tests the stream.
    all.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (all.size() > kMaxTextBytes) return false;
  }
  if (file.bad()) return false;
  // As a reader line by line gives it: every line ends in a line feed.
  if (!all.empty() && all.back() != '\n') {
    // The added line feed counts too: a file of exactly kMaxTextBytes that lacks one is refused.
    if (all.size() + 1 > kMaxTextBytes) return false;
    all += '\n';
  }
  text.swap(all);
  return true;
}

bool ParseJsonText(const std::string& text, rapidjson::Document& document) {
  if (text.empty() || text.size() > kMaxTextBytes) return false;
  rapidjson::Document parsed;
  parsed.Parse(text.data(), text.size());
  if (parsed.HasParseError()) return false;
  // The old contents and their allocator go to the local document and die with it, so references
  // into the previous document end here.
  document.Swap(parsed);
  return true;
}

int LeadingNumber(const char* text, std::size_t length) {
  int number = 0;
  for (std::size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    // A seventh digit gives 0, which also keeps the sum far from int overflow; "123456" still
    // reads as 123456.
    if (i >= 6) return 0;
    number = number * 10 + (text[i] - '0');
  }
  return number;
}

std::vector<ToothEntry> ReadKeyPointList(const rapidjson::Value& list, bool integerIds) {
  std::vector<ToothEntry> teeth;
  if (!list.IsArray()) return teeth;
  for (const rapidjson::Value& entry : list.GetArray()) {
    if (!entry.IsObject()) continue;
    ToothEntry tooth;
    if (!ReadToothId(entry, integerIds, tooth.fdi)) continue;
    const auto points = entry.FindMember("points");
    if (points == entry.MemberEnd() || !points->value.IsArray()) continue;
    std::size_t index = 0;
    for (const rapidjson::Value& point : points->value.GetArray()) {
      // Malformed and unknown entries use up the limit as well. Of 70 entries, 64 are looked at
      // and ignoredPoints becomes 6.
      if (index++ >= kMaxPointsPerTooth) {
        ++tooth.ignoredPoints;
        continue;
      }
      Point p{};
      int type = 0;
      if (ReadPointEntry(point, p, type) && type != 0) tooth.points[type] = p;
    }
    teeth.push_back(std::move(tooth));
  }
  return teeth;
}

ArchValue ReadArchValue(const rapidjson::Value& value) {
  ArchValue arch;
  if (!value.IsObject()) return arch;
  ReadArchList(value, "upper", arch.upper);
  ReadArchList(value, "lower", arch.lower);
  return arch;
}

void BuildKeyPointList(const KeyPointMap& store, rapidjson::Value& list,
                       rapidjson::Document::AllocatorType& allocator) {
  list.SetArray();
  // Walking the ID list instead of the map fixes the output order and leaves out keys that are not
  // in that list.
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    const auto tooth = store.find(id);
    if (tooth == store.end()) continue;
    rapidjson::Value points(rapidjson::kArrayType);
    for (const auto& [type, p] : tooth->second) {
      const char* name = KeyPointName(type);
      if (!name) continue;
      rapidjson::Value entry(rapidjson::kArrayType);
      entry.PushBack(p[0], allocator).PushBack(p[1], allocator).PushBack(p[2], allocator);
      entry.PushBack(rapidjson::Value(name, allocator), allocator);
      points.PushBack(entry, allocator);
    }
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("toothId", ToothIDToFDI(id), allocator);
    // AddMember moves the array out of points. A stored tooth without points still gets an entry,
    // with an empty array.
    object.AddMember("points", points, allocator);
    list.PushBack(object, allocator);
  }
}

std::string WriteCompact(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

void ReplaceMember(rapidjson::Document& document, const char* name, rapidjson::Value& value) {
  if (!document.IsObject()) document.SetObject();
  // AddMember does not look for an existing name, so the old member has to go first. The value is
  // moved and left null, and whatever it holds must come from this document's allocator.
  document.RemoveMember(name);
  document.AddMember(rapidjson::Value(name, document.GetAllocator()), value, document.GetAllocator());
}

}  // namespace keypoints
