// The local server's teeth archive reader and the AI alignment answers built
// from what it read take any bytes and always return. The first byte picks
// what the rest is: the whole archive, or the frame list or one tooth's STL
// inside an otherwise sound archive, so the fuzzer also reaches the readers
// behind the zip layer.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AlignService.h"

namespace {

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

// A zip archive of stored entries.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, directory;
  for (const auto& [name, data] : entries) {
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    const uint32_t offset = static_cast<uint32_t>(out.size());
    Put32(out, 0x04034b50);
    Put16(out, 20), Put16(out, 0), Put16(out, 0), Put16(out, 0), Put16(out, 0);
    Put32(out, crc), Put32(out, data.size()), Put32(out, data.size());
    Put16(out, name.size()), Put16(out, 0);
    out += name + data;
    Put32(directory, 0x02014b50);
    Put16(directory, 20), Put16(directory, 20), Put16(directory, 0), Put16(directory, 0);
    Put16(directory, 0), Put16(directory, 0);
    Put32(directory, crc), Put32(directory, data.size()), Put32(directory, data.size());
    Put16(directory, name.size()), Put16(directory, 0), Put16(directory, 0), Put16(directory, 0), Put16(directory, 0);
    Put32(directory, 0), Put32(directory, offset);
    directory += name;
  }
  const uint32_t start = static_cast<uint32_t>(out.size());
  out += directory;
  Put32(out, 0x06054b50);
  Put16(out, 0), Put16(out, 0), Put16(out, entries.size()), Put16(out, entries.size());
  Put32(out, directory.size()), Put32(out, start), Put16(out, 0);
  return out;
}

std::string OneTriangleStl() {
  std::string out(80, ' ');
  Put32(out, 1);
  const float corners[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  out.append(reinterpret_cast<const char*>(corners), sizeof corners);
  out.append(2, '\0');
  return out;
}

const char* const kFrames =
    R"({"TeethCoor":[{"toothId":"11","occ":[0.0,0.0,0.0],"md":[1.0,0.0,0.0],"fl":[0.0,1.0,0.0],"ie":[0.0,0.0,-1.0]}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string archive;
  switch (data[0] % 3) {
    case 0:
      archive = rest;
      break;
    case 1:
      archive = Zip({{"1024/tooth_11.stl", OneTriangleStl()}, {"1024/teethInfo.json", rest}});
      break;
    default:
      archive = Zip({{"1024/tooth_11.stl", rest}, {"1024/teethInfo.json", kFrames}});
      break;
  }
  caseserver::AlignService service;
  int code = -1;
  service.Add("1024", archive, &code);
  if (code == 0) {
    service.KeyPoints("1024", &code);
    service.Curve("1024", &code);
  }
  return 0;
}
