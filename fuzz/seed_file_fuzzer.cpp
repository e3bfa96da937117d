// Feeds arbitrary bytes to the seed-file decoder (FUZZ_KIND_seed_file) or the
// cutting-line record decoder (FUZZ_KIND_line_record) and aborts when a
// decode accepts something a jaw cannot hold, when a failure touches the
// output, or when an accepted seed file does not encode back to its bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "prepare/SeedFileFormat.h"

namespace {

bool Finite(const CVector3d& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
#if defined(FUZZ_KIND_seed_file)
  SeedFileContents out;
  out.seeds.push_back({99, CVector3d(1, 2, 3)});
  if (!SeedFileFormat::DecodeSeedFile(bytes, out)) {
    Check(out.seeds.size() == 1 && out.seeds[0].toothId == 99 && out.lines.empty());
    return 0;
  }
  Check(out.seeds.size() <= SeedFileFormat::kMaxSeeds);
  Check(out.hasLines ? out.lines.size() == out.seeds.size() : out.lines.empty());
  for (const SeedFileSeed& seed : out.seeds) Check(Finite(seed.point));
  for (const SeedFileLine& line : out.lines) {
    Check(line.spheres.size() <= SeedFileFormat::kMaxSpheres);
    for (const CVector3d& p : line.spheres) Check(Finite(p));
  }
  Check(SeedFileFormat::EncodeSeedFile(out) == bytes);
#elif defined(FUZZ_KIND_line_record)
  std::vector<SeedFileLine> out(1);
  out[0].toothId = 99;
  const std::size_t maxLines = size % 20;
  if (!SeedFileFormat::DecodeLineRecord(bytes, maxLines, out)) {
    Check(out.size() == 1 && out[0].toothId == 99);
    return 0;
  }
  Check(out.size() <= maxLines);
  for (const SeedFileLine& line : out) {
    Check(line.toothId != 0 && !line.spheres.empty() && line.spheres.size() <= SeedFileFormat::kMaxSpheres);
    for (const CVector3d& p : line.spheres) Check(Finite(p));
  }
  // What was read writes out and reads back the same.
  std::vector<SeedFileLine> again;
  Check(SeedFileFormat::DecodeLineRecord(SeedFileFormat::EncodeLineRecord(out), maxLines, again));
  Check(again.size() == out.size());
#endif
  return 0;
}
