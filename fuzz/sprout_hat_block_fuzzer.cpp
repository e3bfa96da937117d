// The eruption-cap block alone takes any bytes: a block it refuses leaves the
// jaw's caps exactly as they were, and a block it takes gives caps of that
// jaw only.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "anatomy/ArchSproutHatObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/MolvraData.h"
#include "core/ToothObject.h"
#include "tests/support/SyntheticCase.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
  std::string dir;
  std::unique_ptr<MolvraData> data;

  Fixture() {
    dir = (fs::temp_directory_path() / ("molvra-fuzz-caps-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir);
    data = std::make_unique<MolvraData>();
    molvra::test::SyntheticCaseOptions options;
    options.teeth = {3, 4, 8, 9, 19, 24, 25};
    options.jawTriangles = 500;
    options.toothResolution = 2;
    molvra::test::BuildSyntheticCase(*data, dir, "c1", options);
  }
};

std::vector<std::pair<ToothID, ToothObject*>> Caps(SproutHatObject* caps, ArchType arch) {
  std::vector<std::pair<ToothID, ToothObject*>> out;
  ArchSproutHatObject* jaw = caps->GetArchSproutHatObject(arch);
  for (ToothID key : jaw->GetKeys()) out.emplace_back(key, jaw->GetSproutHatTooth(key));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static Fixture fixture;
  SproutHatObject* caps = fixture.data->GetSproutHatObject();
  if (!caps) std::abort();
  const ArchType arch = size > 0 && (bytes[0] & 1) ? kLowerArch : kUpperArch;
  const std::string block(reinterpret_cast<const char*>(bytes) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  caps->ClearArchSproutHat(arch);
  const auto before = Caps(caps, arch);
  std::istringstream in(block, std::ios::binary);
  const bool taken = caps->LoadSproutHat(arch, in);
  const auto after = Caps(caps, arch);
  if (!taken && after != before) std::abort();
  for (const auto& [key, cap] : after) {
    if (GetArchTypeOfTooth(key) != arch || !cap) std::abort();
    std::vector<ToothID> covered;
    caps->GetArchSproutHatObject(arch)->GetCoveredTeeth(key, covered);
    if (covered.empty() || covered.size() > 2) std::abort();
  }
  // The reader of the position file checks the same bytes the same way.
  std::istringstream skip(block, std::ios::binary);
  if (SproutHatObject::SkipSproutHat(skip, arch) != taken) std::abort();
  // The caps' meshes are reduced on worker threads; wait for them, so that
  // no thread of one input runs into the next (and its leak check).
  for (const auto& [key, cap] : after) cap->GetReducedToothPolyData();
  return 0;
}
