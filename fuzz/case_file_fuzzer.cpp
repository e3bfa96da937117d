// Feeds arbitrary bytes to one case-file reader (chosen at build time).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "tests/support/SyntheticCase.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
  std::string dir;
  std::unique_ptr<MolvraData> data;

  Fixture() {
    dir = (fs::temp_directory_path() / ("molvra-fuzz-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir);
    data = std::make_unique<MolvraData>();
    molvra::test::SyntheticCaseOptions options;
    options.teeth = {3, 4, 8, 9, 19, 24, 25};
    options.jawTriangles = 500;
    options.toothResolution = 2;
    molvra::test::BuildSyntheticCase(*data, dir, "c1", options);
    // MOLVRA_FUZZ_SEED_DIR: leave the writers' own files there as a corpus.
    if (const char* seeds = std::getenv("MOLVRA_FUZZ_SEED_DIR")) {
      MouthObject* mouth = data->GetMouthObject();
      mouth->SaveRtdFile();
      mouth->SaveTeethTypeData();
      mouth->SaveAngleCalBowData();
      mouth->SaveCmvCreateTeethBase();
      mouth->SaveEnvironmentStateBeforeClose();
      for (const char* name : {"c1.rtd", "UserDataInfo/TeethTypeData.dat", "UserDataInfo/AngleCalBowData.dat",
                               "UserDataInfo/CmvCreateTeethBase.dat", "UserDataInfo/EnvironmentStateBeforeClose.dat"})
        fs::copy_file(dir + "/" + name, std::string(seeds) + "/" + fs::path(name).filename().string(),
                      fs::copy_options::overwrite_existing);
    }
  }
  void Write(const std::string& relative, const std::uint8_t* bytes, std::size_t size) {
    std::ofstream(dir + "/" + relative, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static Fixture fixture;
  MouthObject* mouth = fixture.data->GetMouthObject();
#if defined(FUZZ_KIND_case_file)
  fixture.Write("c1.rtd", bytes, size);
  MolvraData fresh;
  fresh.SetWorkPath(fixture.dir + "/");
  fresh.SetCaseId("c1");
  fresh.LoadData();
#elif defined(FUZZ_KIND_types)
  fixture.Write("UserDataInfo/TeethTypeData.dat", bytes, size);
  mouth->LoadTeethTypeData();
#elif defined(FUZZ_KIND_features)
  fixture.Write("UserDataInfo/AngleCalBowData.dat", bytes, size);
  mouth->LoadAngleCalBowData();
#elif defined(FUZZ_KIND_boundaries)
  fixture.Write("UserDataInfo/CmvCreateTeethBase.dat", bytes, size);
  mouth->LoadCmvCreateTeethBase();
#elif defined(FUZZ_KIND_positions)
  fixture.Write("UserDataInfo/EnvironmentStateBeforeClose.dat", bytes, size);
  bool upper = false, lower = false;
  mouth->LoadEnvironmentStateBeforeClose(upper, lower);
#elif defined(FUZZ_KIND_dental_arch)
  fixture.Write("UserDataInfo/DentalArchData.dat", bytes, size);
  mouth->LoadDentalArchData();
#endif
  return 0;
}
