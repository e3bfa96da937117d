/*
 * Turns the bytes of a zip archive into teeth that have both a mesh and a frame. The directory is
 * walked first, so the names and declared sizes of all entries are checked before any data is
 * expanded. The wanted entries are then expanded and parsed as either frames or mesh vertices, and
 * the two sets are joined by FDI number at the end. A helper that refuses its input returns false
 * with a reason, and the first refusal ends the whole read.
 */
#include "AlignArchive.h"

#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

#include "JsonUtil.h"

namespace caseserver {

namespace {

constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kDirectoryEntry = 0x02014b50;
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr size_t kEndRecordBytes = 22;
constexpr size_t kDirectoryEntryBytes = 46;
constexpr size_t kLocalHeaderBytes = 30;

// Reads two bytes, low byte first: 0x50 0x4b gives 0x4b50. The unsigned casts keep bytes from 0x80
// up from being sign-extended into the result. Nothing is checked here, so callers must make sure
// the bytes exist.
uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(Le16(b, at)) | static_cast<uint32_t>(Le16(b, at + 2)) << 16;
}

// One directory row. Size, packed size and CRC come from here and not from the local header;
// localOffset counts from the start of the archive's bytes.
struct Entry {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t packedSize = 0;
  uint32_t size = 0;
  uint32_t localOffset = 0;
};

// Returns false in every case, so a refusal is a single return statement; error may be null when
// the caller wants no reason.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// A name that could point outside the archive's own folder refuses it all.
bool UnsafeName(const std::string& name) {
  if (name.empty() || name[0] == '/') return true;
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return true;
  for (char c : name)
    if (c == '\\' || c == '\0') return true;
  // Checks the name segment by segment: "a/../b" is refused, while "a/..b" passes because only a
  // segment of exactly two dots counts. The loop also visits the last segment, which has no slash
  // after it.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

// The FDI number of "<caseNo>/tooth_<FDI>.stl", 0 for "<caseNo>/teethInfo.json",
// -1 for a name that is not read.
int WantedEntry(const std::string& name, const std::string& caseNo) {
  const std::string folder = caseNo + "/";
  if (name.compare(0, folder.size(), folder) != 0) return -1;
  const std::string leaf = name.substr(folder.size());
  if (leaf == "teethInfo.json") return 0;
  const std::string head = "tooth_", tail = ".stl";
  // The exact length leaves room for two digits only: "tooth_11.stl" has 6 + 2 + 4 = 12
  // characters.
  if (leaf.size() != head.size() + 2 + tail.size() || leaf.compare(0, head.size(), head) != 0 ||
      leaf.compare(leaf.size() - tail.size(), tail.size(), tail) != 0)
    return -1;
  const char tens = leaf[head.size()], ones = leaf[head.size() + 1];
  if (!std::isdigit(static_cast<unsigned char>(tens)) || !std::isdigit(static_cast<unsigned char>(ones))) return -1;
  const int fdi = (tens - '0') * 10 + (ones - '0');
  // "tooth_00.stl" gives -1 here, so a mesh name can never yield the 0 that stands for the frame
  // list.
  return IsPermanentFdi(fdi) ? fdi : -1;
}

// Searches backwards from the last place where the end record fits, because a comment of up to
// 0xffff bytes may follow it. On success, offset and end enclose the directory and count is its
// number of entries.
bool FindDirectory(const std::string& bytes, size_t* offset, size_t* count, size_t* end, std::string* error) {
  if (bytes.size() < kEndRecordBytes) return Fail(error, "not a zip archive");
  const size_t last = bytes.size() - kEndRecordBytes;
  const size_t first = last > 0xffff ? last - 0xffff : 0;
  for (size_t at = last + 1; at-- > first;) {
    if (Le32(bytes, at) != kEndOfDirectory) continue;
    // A signature whose comment would run past the bytes is taken as chance data and the search
    // goes on. Once a record passes this test, a failed check below refuses the archive instead of
    // trying an earlier one.
    if (at + kEndRecordBytes + Le16(bytes, at + 20) > bytes.size()) continue;
    const uint16_t disk = Le16(bytes, at + 4), directoryDisk = Le16(bytes, at + 6);
    const uint16_t onDisk = Le16(bytes, at + 8), entries = Le16(bytes, at + 10);
    const uint32_t size = Le32(bytes, at + 12), start = Le32(bytes, at + 16);
    if (entries == 0xffff || size == 0xffffffffu || start == 0xffffffffu) return Fail(error, "ZIP64 archive");
    if (disk != 0 || directoryDisk != 0 || onDisk != entries) return Fail(error, "archive spans several disks");
    // The directory must end at or before its end record. The sum is made in 64 bits because two
    // 32-bit values could wrap to a small number and pass.
    if (static_cast<uint64_t>(start) + size > at) return Fail(error, "directory outside the archive");
    *offset = start;
    *count = entries;
    *end = static_cast<size_t>(start) + size;
    return true;
  }
  return Fail(error, "no end of directory record");
}

// Walks the directory and appends one Entry per row. The limits and name rules also apply to
// entries that are never read later.
bool ReadDirectory(const std::string& bytes, const AlignArchiveLimits& limits, std::vector<Entry>* entries,
                   std::string* error) {
  size_t at = 0, count = 0, end = 0;
  if (!FindDirectory(bytes, &at, &count, &end, error)) return false;
  if (count > limits.maxEntries) return Fail(error, "too many entries");
  uint64_t total = 0;
  std::set<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    // The length test comes first, so the fixed fields read below lie inside the directory.
    if (at + kDirectoryEntryBytes > end || Le32(bytes, at) != kDirectoryEntry) return Fail(error, "broken directory");
    Entry entry;
    entry.flags = Le16(bytes, at + 8);
    entry.method = Le16(bytes, at + 10);
    entry.crc = Le32(bytes, at + 16);
    entry.packedSize = Le32(bytes, at + 20);
    entry.size = Le32(bytes, at + 24);
    entry.localOffset = Le32(bytes, at + 42);
    const size_t nameLength = Le16(bytes, at + 28);
    // Name, extra field and comment follow the fixed part; all three lengths are needed to reach
    // the next row, though only the name is kept.
    const size_t rest = nameLength + Le16(bytes, at + 30) + Le16(bytes, at + 32);
    if (at + kDirectoryEntryBytes + rest > end) return Fail(error, "broken directory");
    entry.name = bytes.substr(at + kDirectoryEntryBytes, nameLength);
    at += kDirectoryEntryBytes + rest;
    if (UnsafeName(entry.name)) return Fail(error, "unsafe entry name");
    if (!names.insert(entry.name).second) return Fail(error, "entry name given twice");
    // These are declared sizes only; Expand later refuses data that does not match them, so the
    // limits also bound what is really expanded.
    if (entry.size > limits.maxEntryBytes) return Fail(error, "entry too large");
    total += entry.size;
    if (total > limits.maxTotalBytes) return Fail(error, "archive too large");
    entries->push_back(std::move(entry));
  }
  return true;
}

// Fills data with the expanded bytes of one entry, checked against the directory's size and CRC.
// Data may already be filled when the CRC check fails, so it is only meaningful on true.
bool Expand(const std::string& bytes, const Entry& entry, std::string* data, std::string* error) {
  if (entry.flags & 1) return Fail(error, "encrypted entry");
  const size_t at = entry.localOffset;
  if (static_cast<uint64_t>(at) + kLocalHeaderBytes > bytes.size() || Le32(bytes, at) != kLocalHeader)
    return Fail(error, "broken local header");
  // The local header has its own name and extra lengths, which may differ from the directory's, so
  // the start of the data must be worked out from these.
  const uint64_t start = static_cast<uint64_t>(at) + kLocalHeaderBytes + Le16(bytes, at + 26) + Le16(bytes, at + 28);
  if (start + entry.packedSize > bytes.size()) return Fail(error, "entry data outside the archive");
  const char* packed = bytes.data() + start;
  if (entry.method == 0) {
    if (entry.packedSize != entry.size) return Fail(error, "stored entry with two sizes");
    data->assign(packed, entry.size);
  } else if (entry.method == 8) {
    z_stream stream{};
    // Negative window bits select raw deflate, the form zip uses, without a zlib header or
    // trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Fail(error, "no inflater");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed));
    stream.avail_in = entry.packedSize;
    // One spare byte shows an entry that expands past its declared size.
    std::string buffer(static_cast<size_t>(entry.size) + 1, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(&buffer[0]);
    stream.avail_out = static_cast<uInt>(buffer.size());
    // All input and output space is given at once, so one call must reach the end of the stream.
    // With a declared size of 100 the buffer has 101 bytes: a stream of 101 bytes ends but fails
    // the size test, and a longer one never reaches its end.
    const int result = inflate(&stream, Z_FINISH);
    const size_t produced = buffer.size() - stream.avail_out;
    // Called before the result is tested, so the inflater's memory is freed on failure too.
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != entry.size) return Fail(error, "entry does not expand to its size");
    buffer.resize(entry.size);
    data->swap(buffer);
  } else {
    return Fail(error, "unsupported compression method");
  }
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data->data()), static_cast<uInt>(data->size()));
  if (crc != entry.crc) return Fail(error, "CRC mismatch");
  return true;
}

// Keeps three vertices per triangle without merging shared corners. A file of 84 bytes with a
// count of 0 is accepted and gives an empty mesh.
bool ReadStl(const std::string& data, std::vector<std::array<float, 3>>* vertices, std::string* error) {
  if (data.size() < 84) return Fail(error, "STL shorter than its header");
  const uint64_t triangles = Le32(data, 80);
  // Each triangle takes 50 bytes, so two need exactly 184. This match also keeps every read below
  // inside the data, and the 64-bit count keeps the product from wrapping.
  if (84 + triangles * 50 != data.size()) return Fail(error, "STL triangle count does not match its bytes");
  vertices->clear();
  vertices->reserve(static_cast<size_t>(triangles) * 3);
  for (uint64_t t = 0; t < triangles; ++t) {
    const size_t at = static_cast<size_t>(84 + t * 50 + 12);  // after the normal
    for (int corner = 0; corner < 3; ++corner) {
      std::array<float, 3> v;
      // Copied rather than cast, since the floats may be unaligned: triangle 1 has its first
      // corner at 84 + 50 + 12 = 146.
      std::memcpy(v.data(), data.data() + at + corner * 12, 12);
      for (float c : v)
        if (!std::isfinite(c)) return Fail(error, "STL coordinate not finite");
      vertices->push_back(v);
    }
  }
  return true;
}

// A missing key reads as null, which is not an array, and so fails like a malformed one.
bool ReadVector(const Json::Value& tooth, const char* key, std::array<double, 3>* out) {
  const Json::Value& value = tooth[key];
  if (!value.isArray() || value.size() != 3) return false;
  for (Json::ArrayIndex i = 0; i < 3; ++i) {
    if (!value[i].isNumeric()) return false;
    (*out)[i] = value[i].asDouble();
    if (!std::isfinite((*out)[i])) return false;
  }
  return true;
}

// Accepts both "11" and 11. The -1 for anything else is refused by the caller's IsPermanentFdi
// test.
int ToothNumber(const Json::Value& id) {
  if (id.isString()) {
    const std::string text = id.asString();
    if (text.size() != 2 || !std::isdigit(static_cast<unsigned char>(text[0])) ||
        !std::isdigit(static_cast<unsigned char>(text[1])))
      return -1;
    return std::stoi(text);
  }
  if (id.isInt()) return id.asInt();
  return -1;
}

bool ReadFrames(const std::string& text, AlignCase* teeth, std::string* error) {
  Json::Value root;
  if (!ParseJson(text, root) || !root.isObject() || !root["TeethCoor"].isArray())
    return Fail(error, "teethInfo.json is not a frame list");
  for (const Json::Value& tooth : root["TeethCoor"]) {
    // Must come before the lookups by key, which JsonCpp permits only on an object or null.
    if (!tooth.isObject()) return Fail(error, "teethInfo.json entry is not an object");
    const int fdi = ToothNumber(tooth["toothId"]);
    if (!IsPermanentFdi(fdi)) return Fail(error, "teethInfo.json names no tooth");
    AlignTooth frame;
    // "ie" may be absent, but if present it must be a valid vector; its value is not kept.
    std::array<double, 3> ie{};
    if (!ReadVector(tooth, "occ", &frame.occ) || !ReadVector(tooth, "md", &frame.md) ||
        !ReadVector(tooth, "fl", &frame.fl) || (tooth.isMember("ie") && !ReadVector(tooth, "ie", &ie)))
      return Fail(error, "teethInfo.json vector is not three numbers");
    // The key is the parsed number, so "11" and 11 in one list count as the same tooth.
    if (!teeth->emplace(fdi, std::move(frame)).second) return Fail(error, "teethInfo.json names a tooth twice");
  }
  return true;
}

}  // namespace

// Splits the number into its digits: 48 gives 4 and 8 and passes, 19 fails on position 9. Zero and
// negative numbers fail on the quadrant.
bool IsPermanentFdi(int fdi) {
  const int quadrant = fdi / 10, position = fdi % 10;
  return quadrant >= 1 && quadrant <= 4 && position >= 1 && position <= 8;
}

bool ReadAlignArchive(const std::string& bytes, const std::string& caseNo, AlignCase* out, std::string* error,
                      const AlignArchiveLimits& limits) {
  // The case number must be a single folder name, because it is matched as the first segment of
  // the entry names.
  if (caseNo.empty() || UnsafeName(caseNo) || caseNo.find('/') != std::string::npos)
    return Fail(error, "unusable case number");
  std::vector<Entry> entries;
  if (!ReadDirectory(bytes, limits, &entries, error)) return false;

  // Frames and meshes are gathered apart because the archive may hold them in either order.
  AlignCase frames;
  std::map<int, std::vector<std::array<float, 3>>> meshes;
  bool haveFrames = false;
  for (const Entry& entry : entries) {
    const int wanted = WantedEntry(entry.name, caseNo);
    if (wanted < 0) continue;
    std::string data;
    if (!Expand(bytes, entry, &data, error)) return false;
    if (wanted == 0) {
      if (!ReadFrames(data, &frames, error)) return false;
      haveFrames = true;
    } else if (!ReadStl(data, &meshes[wanted], error)) {
      return false;
    }
  }
  if (!haveFrames) return Fail(error, "no teethInfo.json");

  AlignCase teeth;
  for (auto& [fdi, tooth] : frames) {
    auto mesh = meshes.find(fdi);
    // A mesh without triangles counts as no mesh. Meshes without a frame are never visited, since
    // the loop runs over the frames.
    if (mesh == meshes.end() || mesh->second.empty()) continue;
    tooth.vertices = std::move(mesh->second);
    teeth.emplace(fdi, std::move(tooth));
  }
  // The only write to out, made after the last check, so a refusal leaves the caller's teeth as
  // they were. The result may be empty when no tooth has both parts.
  out->swap(teeth);
  return true;
}

}  // namespace caseserver
