// The demo AI alignment service and its teeth archive reader, with archives
// assembled byte by byte here so that reader and writer share no mistake.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "AlignArchive.h"
#include "AlignService.h"
#include "JsonUtil.h"

namespace {

using caseserver::AlignArchiveLimits;
using caseserver::AlignCase;
using caseserver::AlignService;

// Checks the alignment service and its archive reader with zip files built in memory. Put16 and
// Put32 write the little-endian fields, RawDeflate and Stl make the contents, Zip lays out headers
// and directory, and Teeth joins them into a complete upload. Tooth shapes and origins follow from
// the tooth number alone, so a test can work out the expected reply without asking the service.
// The refusal tests start from such an upload and damage it through the ZipEntry fields or the
// entry contents.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
// Low half first, so 0x04034b50 comes out as the bytes 50 4b 03 04.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

// Negative window bits give a bare deflate stream without the zlib header and checksum, which is
// what zip method 8 holds. deflateBound makes the buffer large enough for the single Z_FINISH
// call, and the unused tail is cut off afterwards.
std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// One entry of a hand-made zip archive; the fields after `data` damage it.
struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = true;
  // Changes only the number in the headers; the bytes are still packed as deflate says. As 0 means
  // no override, a stored entry is made with deflate = false.
  uint16_t method = 0;  // overrides the method written, when not 0
  uint16_t flags = 0;
  uint32_t crcXor = 0;        // flips CRC bits
  // Goes into both the local header and the directory, so the two still agree with each other.
  int64_t declaredSize = -1;  // the expanded size written, when not -1
  // Goes into the directory alone; the local header itself stays where it was written.
  int64_t localOffset = -1;   // the local header offset written, when not -1
};

// Writes header, name and data of each entry to out while the matching directory records gather in
// a second string, which is appended after the last entry and followed by the end record.
// declaredCount alters the end record alone: Zip(Teeth({11}), 9) holds three entries (folder,
// tooth, frames) but claims nine.
std::string Zip(const std::vector<ZipEntry>& entries, int64_t declaredCount = -1) {
  std::string out, directory;
  for (const ZipEntry& e : entries) {
    const std::string packed = e.deflate ? RawDeflate(e.data) : e.data;
    const uint16_t method = e.method ? e.method : (e.deflate ? 8 : 0);
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), e.data.size())) ^ e.crcXor;
    const uint32_t size = e.declaredSize >= 0 ? static_cast<uint32_t>(e.declaredSize) : e.data.size();
    // Must be taken before the local header is appended, since the offset is where that header
    // starts: 0 for the first entry.
    const uint32_t offset = e.localOffset >= 0 ? static_cast<uint32_t>(e.localOffset) : out.size();
    Put32(out, 0x04034b50);
    Put16(out, 20), Put16(out, e.flags), Put16(out, method), Put16(out, 0), Put16(out, 0);
    Put32(out, crc), Put32(out, packed.size()), Put32(out, size);
    Put16(out, e.name.size()), Put16(out, 0);
    out += e.name + packed;
    Put32(directory, 0x02014b50);
    Put16(directory, 20), Put16(directory, 20), Put16(directory, e.flags), Put16(directory, method);
    Put16(directory, 0), Put16(directory, 0);
    Put32(directory, crc), Put32(directory, packed.size()), Put32(directory, size);
    Put16(directory, e.name.size()), Put16(directory, 0), Put16(directory, 0), Put16(directory, 0), Put16(directory, 0);
    Put32(directory, 0), Put32(directory, offset);
    directory += e.name;
  }
  const uint32_t start = out.size();
  out += directory;
  const uint16_t count = declaredCount >= 0 ? static_cast<uint16_t>(declaredCount) : entries.size();
  // The end record is 22 bytes because its comment is empty; the "end record only" row below cuts
  // the archive by that number.
  Put32(out, 0x06054b50);
  Put16(out, 0), Put16(out, 0), Put16(out, count), Put16(out, count);
  Put32(out, directory.size()), Put32(out, start), Put16(out, 0);
  return out;
}

using Vertex = std::array<float, 3>;

// Binary STL of the triangles (v0 v1 v2) (v3 v4 v5) ... of `corners`.
std::string Stl(const std::vector<Vertex>& corners, int64_t declaredTriangles = -1) {
  // The layout is 80 header bytes, a 4-byte count and 50 bytes per triangle: a zero normal, three
  // corners of 12 bytes and 2 attribute bytes. Nine corners make three triangles and 84 + 150 =
  // 234 bytes. The floats are copied as they lie in memory, so this needs a little-endian machine.
  std::string out(80, ' ');
  const uint32_t triangles = corners.size() / 3;
  Put32(out, declaredTriangles >= 0 ? static_cast<uint32_t>(declaredTriangles) : triangles);
  for (uint32_t t = 0; t < triangles; ++t) {
    out.append(12, '\0');
    for (int c = 0; c < 3; ++c) out.append(reinterpret_cast<const char*>(corners[t * 3 + c].data()), 12);
    out.append(2, '\0');
  }
  return out;
}

// A tooth in its frame: md = +x, fl = +y, origin `o`; each vertex is the
// extreme of exactly one of the eight directions.
std::vector<Vertex> Tooth(const Vertex& o) {
  // The first eight stand in the order of the names in the key point test, which compares by
  // index. For the diagonals the sum decides: {1.9, 1.9} reaches 3.8 along x + y, where {3, 0}
  // reaches only 3. The ninth lies on the axis, wins no direction and completes the third
  // triangle.
  const std::vector<Vertex> local = {{3, 0, 0},           {-2, 0, 0},        {0, 2, 0},
                                     {0, -2.5f, 0},       {1.9f, 1.9f, 1},   {1.8f, -1.8f, -1},
                                     {-1.7f, 1.7f, 0.5f}, {-1.6f, -1.6f, 0}, {0, 0, 4}};
  std::vector<Vertex> out;
  for (const Vertex& v : local) out.push_back({v[0] + o[0], v[1] + o[1], v[2] + o[2]});
  return out;
}

std::string Frame(int fdi, const Vertex& o) {
  return "{\"toothId\":\"" + std::to_string(fdi) + "\",\"occ\":[" + std::to_string(o[0]) + "," + std::to_string(o[1]) +
         "," + std::to_string(o[2]) + "],\"md\":[1.0,0.0,0.0],\"fl\":[0.0,1.0,0.0]," + "\"ie\":[0.0,0.0,-1.0]}";
}

// Tooth 48 gets (48, 8, 0), so a test can read the tooth number back from x and check y against
// its last digit.
Vertex OriginOf(int fdi) { return {static_cast<float>(fdi), static_cast<float>(fdi % 10), 0}; }

// The order is relied on below: the folder entry first, then the teeth as given, and the frames
// last. The teeth are not sorted here, so any arch order in a reply is the service's work.
std::vector<ZipEntry> Teeth(const std::vector<int>& fdis, const std::string& caseNo = "1024") {
  std::vector<ZipEntry> entries = {{caseNo + "/", "", false}};
  std::string frames = "{\"TeethCoor\":[";
  for (size_t i = 0; i < fdis.size(); ++i) {
    entries.push_back({caseNo + "/tooth_" + std::to_string(fdis[i]) + ".stl", Stl(Tooth(OriginOf(fdis[i])))});
    frames += (i ? "," : "") + Frame(fdis[i], OriginOf(fdis[i]));
  }
  entries.push_back({caseNo + "/teethInfo.json", frames + "]}"});
  return entries;
}

Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(caseserver::ParseJson(text, value)) << text;
  return value;
}

TEST(AlignService, KeyPointsAreTheExtremesOfEachToothAlongItsAxes) {
  AlignService service;
  // Starts non-zero, so the check for 0 passes only if Add really writes it.
  int code = -1;
  service.Add("1024", Zip(Teeth({21, 11})), &code);
  ASSERT_EQ(code, 0);
  const Json::Value reply = Parse(service.KeyPoints("1024", &code));
  ASSERT_EQ(code, 0);
  EXPECT_EQ(reply["code"].asInt(), 0);
  const Json::Value& data = reply["data"];
  ASSERT_EQ(data.size(), 2u);
  // Arch order: 11 comes before 21.
  EXPECT_EQ(data[0]["toothId"].asString(), "11");
  EXPECT_EQ(data[1]["toothId"].asString(), "21");
  const char* names[] = {"Mesio", "Distant", "Lip", "Tongue", "MesioLip", "MesioTongue", "DistantLip", "DistantTongue"};
  for (const Json::Value& tooth : data) {
    const int fdi = std::stoi(tooth["toothId"].asString());
    const std::vector<Vertex> vertices = Tooth(OriginOf(fdi));
    ASSERT_EQ(tooth["points"].size(), 8u);
    for (int i = 0; i < 8; ++i) {
      // A point is x, y, z and name in one array. The coordinates are compared exactly, so the
      // reply must carry enough digits to give each float back unchanged.
      const Json::Value& point = tooth["points"][i];
      EXPECT_EQ(point[3].asString(), names[i]);
      // The i-th vertex of the tooth is the extreme of the i-th direction.
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(point[c].asDouble(), static_cast<double>(vertices[i][c])) << fdi << names[i];
    }
  }
  // The same upload again gives the same bytes.
  const std::string first = service.KeyPoints("1024", &code);
  service.Add("1024", Zip(Teeth({21, 11})), &code);
  EXPECT_EQ(service.KeyPoints("1024", &code), first);
}

TEST(AlignService, CurveListsTheOriginsInArchOrder) {
  AlignService service;
  int code = -1;
  service.Add("7", Zip(Teeth({31, 11, 48, 21, 41, 18}, "7")), &code);
  ASSERT_EQ(code, 0);
  const Json::Value data = Parse(service.Curve("7", &code))["data"];
  ASSERT_EQ(code, 0);
  const auto fdis = [](const Json::Value& points) {
    std::vector<int> out;
    for (const Json::Value& p : points) {
      out.push_back(static_cast<int>(p["x"].asDouble()));
      EXPECT_EQ(p["y"].asDouble(), out.back() % 10);
    }
    return out;
  };
  // The upper arch runs from 18 down to 11 and crosses the midline to 21; the lower one runs
  // likewise from 48 through 41 to 31.
  EXPECT_EQ(fdis(data["upper"]), (std::vector<int>{18, 11, 21}));
  EXPECT_EQ(fdis(data["lower"]), (std::vector<int>{48, 41, 31}));
  EXPECT_EQ(service.AutomaticSort("7", &code), R"({"code":0,"data":{}})");
}

TEST(AlignService, CaseNeverUploadedGetsANonZeroCode) {
  AlignService service;
  int code = 0;
  service.Add("1024", Zip(Teeth({11})), &code);
  // The numbers asked for are a neighbour of 1024, an empty one and "10", which is a prefix of
  // 1024 and must not match it. Both the out parameter and the code inside the reply have to
  // report the failure.
  for (const auto& ask : std::vector<std::function<std::string(int*)>>{
           [&](int* c) { return service.KeyPoints("1025", c); }, [&](int* c) { return service.Curve("", c); },
           [&](int* c) { return service.AutomaticSort("10", c); }}) {
    const std::string reply = ask(&code);
    EXPECT_NE(code, 0) << reply;
    EXPECT_NE(Parse(reply)["code"].asInt(), 0) << reply;
  }
}

// Entries the reader has no use for are skipped unread, even when broken.
TEST(AlignArchive, OtherEntriesAreNotRead) {
  std::vector<ZipEntry> entries = Teeth({11});
  // Each of these four would fail the read if it were opened. They are passed over for different
  // reasons: no tooth file name, another folder, 19 being no tooth number, and a subfolder.
  entries.push_back({"1024/readme.txt", "x", true, 0, 0, 0xff});
  entries.push_back({"other/tooth_12.stl", "not an STL"});
  entries.push_back({"1024/tooth_19.stl", "not an STL either"});
  entries.push_back({"1024/sub/tooth_13.stl", "no"});
  AlignCase teeth;
  std::string error;
  ASSERT_TRUE(caseserver::ReadAlignArchive(Zip(entries), "1024", &teeth, &error)) << error;
  ASSERT_EQ(teeth.size(), 1u);
  EXPECT_EQ(teeth.at(11).vertices.size(), 9u);
}

TEST(AlignArchive, DamagedArchivesAreRefusedAndTheEarlierUploadKept) {
  const auto with = [](std::function<void(std::vector<ZipEntry>&)> change) {
    std::vector<ZipEntry> entries = Teeth({11, 21});
    change(entries);
    return Zip(entries);
  };
  // Index 1 is tooth 11, right after the folder entry. The explicit reference return type is
  // needed, as a copy would leave the archive undamaged.
  const auto stl = [](std::vector<ZipEntry>& e) -> ZipEntry& { return e[1]; };
  const auto frames = [](std::vector<ZipEntry>& e) -> ZipEntry& { return e.back(); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string good = Zip(Teeth({11, 21}));
  std::vector<ZipEntry> many;
  for (int i = 0; i < 65; ++i) many.push_back({"1024/x" + std::to_string(i), ""});

  // The text in why must occur in the reply, so an archive refused for some other reason still
  // fails its row.
  const struct {
    const char* what;
    std::string archive;
    const char* why;
  } rows[] = {
      {"empty", "", "not a zip archive"},
      {"not a zip", std::string(200, 'z'), "no end of directory record"},
      {"cut short", good.substr(0, good.size() - 5), "no end of directory record"},
      {"end record only", good.substr(good.size() - 22), "directory outside the archive"},
      {"65 entries", Zip(many), "too many entries"},
      {"fewer entries than declared", Zip(Teeth({11}), 9), "broken directory"},
      {"parent segment", with([](auto& e) {
         // The path would resolve to 1024/x inside the case folder, yet the parent segment alone
         // is enough for refusal.
         e.push_back({"1024/../1024/x", ""});
       }),
       "unsafe entry name"},
      {"bare parent", with([](auto& e) {
         e.push_back({"..", ""});
       }),
       "unsafe entry name"},
      {"absolute", with([](auto& e) {
         e.push_back({"/etc/x", ""});
       }),
       "unsafe entry name"},
      {"drive letter", with([](auto& e) {
         e.push_back({"C:x", ""});
       }),
       "unsafe entry name"},
      {"backslash", with([](auto& e) {
         e.push_back({"1024\\tooth_12.stl", ""});
       }),
       "unsafe entry name"},
      {"name twice", with([&](auto& e) { e.push_back(stl(e)); }), "entry name given twice"},
      {"bad CRC", with([&](auto& e) { stl(e).crcXor = 1; }), "CRC mismatch"},
      {"bzip2", with([&](auto& e) { stl(e).method = 12; }), "unsupported compression method"},
      {"encrypted", with([&](auto& e) { stl(e).flags = 1; }), "encrypted entry"},
      {"expands past its size", with([&](auto& e) { stl(e).declaredSize = 100; }), "entry does not expand to its size"},
      {"stored with two sizes", with([&](auto& e) {
         // Without compression the packed and expanded sizes must be equal; here they are 234 and
         // 10.
         stl(e).deflate = false;
         stl(e).declaredSize = 10;
       }),
       "stored entry with two sizes"},
      {"local header outside", with([&](auto& e) { stl(e).localOffset = 0x7fffff00; }), "broken local header"},
      {"local header elsewhere", with([&](auto& e) { stl(e).localOffset = 3; }), "broken local header"},
      {"entry over 32 MB", with([&](auto& e) { stl(e).declaredSize = 32 * 1024 * 1024 + 1; }), "entry too large"},
      {"STL count too high", with([&](auto& e) {
         // Four triangles need 200 bytes after the count, but the three written give 150.
         stl(e).data = Stl(Tooth({0, 0, 0}), 4);
       }),
       "STL triangle count does not match its bytes"},
      {"STL count too low", with([&](auto& e) {
         // Two triangles account for 100 of the 150 bytes, so left-over bytes are refused too.
         stl(e).data = Stl(Tooth({0, 0, 0}), 2);
       }),
       "STL triangle count does not match its bytes"},
      {"STL header cut", with([&](auto& e) { stl(e).data = std::string(83, 's'); }), "STL shorter than its header"},
      {"STL not finite", with([&](auto& e) {
         stl(e).data = Stl({{0, 0, 0}, {1, nan, 0}, {0, 1, 0}});
       }),
       "STL coordinate not finite"},
      {"no frames", with([&](auto& e) { e.pop_back(); }), "no teethInfo.json"},
      {"frames not JSON", with([&](auto& e) { frames(e).data = "{\"TeethCoor\":["; }),
       "teethInfo.json is not a frame list"},
      {"frames not a list", with([&](auto& e) { frames(e).data = "{\"TeethCoor\":{}}"; }),
       "teethInfo.json is not a frame list"},
      {"frame of no tooth", with([&](auto& e) { frames(e).data = "{\"TeethCoor\":[" + Frame(19, {}) + "]}"; }),
       "teethInfo.json names no tooth"},
      {"tooth twice",
       with([&](auto& e) { frames(e).data = "{\"TeethCoor\":[" + Frame(11, {}) + "," + Frame(11, {}) + "]}"; }),
       "teethInfo.json names a tooth twice"},
      {"vector of two", with([&](auto& e) {
         frames(e).data = R"({"TeethCoor":[{"toothId":"11","occ":[0,0],"md":[1,0,0],"fl":[0,1,0]}]})";
       }),
       "teethInfo.json vector is not three numbers"},
      {"vector of text", with([&](auto& e) {
         // The text "1" looks like a number but must not be converted to one.
         frames(e).data = R"({"TeethCoor":[{"toothId":"11","occ":[0,0,0],"md":["1",0,0],"fl":[0,1,0]}]})";
       }),
       "teethInfo.json vector is not three numbers"},
      {"frame not an object", with([&](auto& e) { frames(e).data = R"({"TeethCoor":[7]})"; }),
       "teethInfo.json entry is not an object"},
  };
  for (const auto& row : rows) {
    // A new service for each row keeps the rows apart. The good upload comes first, so that equal
    // key points before and after show that the refused one replaced nothing.
    AlignService service;
    int code = -1;
    service.Add("1024", good, &code);
    ASSERT_EQ(code, 0);
    const std::string before = service.KeyPoints("1024", &code);
    const std::string reply = service.Add("1024", row.archive, &code);
    EXPECT_NE(code, 0) << row.what;
    EXPECT_NE(reply.find(row.why), std::string::npos) << row.what << ": " << reply;
    EXPECT_NE(Parse(reply)["code"].asInt(), 0) << row.what;
    EXPECT_EQ(service.KeyPoints("1024", &code), before) << row.what;
  }
}

TEST(AlignArchive, TotalExpandedSizeIsBounded) {
  AlignArchiveLimits limits;
  limits.maxEntryBytes = 4000;
  limits.maxTotalBytes = 5000;
  std::vector<ZipEntry> entries = Teeth({11});
  AlignCase teeth;
  std::string error;
  ASSERT_TRUE(caseserver::ReadAlignArchive(Zip(entries), "1024", &teeth, &error, limits)) << error;
  // Each entry stays below the 4000 allowed for one, but together they expand to 6000 against a
  // total of 5000, so only the total can refuse them. They are no tooth files, so the total has to
  // count entries whose contents are not used.
  entries.push_back({"1024/a", std::string(3000, 'a')});
  entries.push_back({"1024/b", std::string(3000, 'b')});
  EXPECT_FALSE(caseserver::ReadAlignArchive(Zip(entries), "1024", &teeth, &error, limits));
  // The failed read must not have emptied the result of the first one.
  EXPECT_EQ(teeth.size(), 1u);
}

}  // namespace
