// Feeds arbitrary bytes to one case-file reader (chosen at build time) and
// aborts when a load leaves a value in the model that no case can hold.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticCase.h"

namespace fs = std::filesystem;

namespace {

// One synthetic case on disk and in memory, shared by the inputs of a process. The process id in
// the directory name keeps fuzzers running side by side from overwriting each other's files.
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
      // The saves have to come before the copy loop below: fs::copy_file throws when its source is
      // missing. It throws as well when the seed directory does not exist, since nothing here
      // creates it.
      MouthObject* mouth = data->GetMouthObject();
      mouth->SaveRtdFile();
      mouth->SaveTeethTypeData();
      mouth->SaveAngleCalBowData();
      mouth->SaveCmvCreateTeethBase();
      mouth->SaveEnvironmentStateBeforeClose();
      // Only the last path component is kept, so "UserDataInfo/TeethTypeData.dat" lands directly
      // in the seed directory as "TeethTypeData.dat".
      for (const char* name : {"c1.rtd", "UserDataInfo/TeethTypeData.dat", "UserDataInfo/AngleCalBowData.dat",
                               "UserDataInfo/CmvCreateTeethBase.dat", "UserDataInfo/EnvironmentStateBeforeClose.dat"})
        fs::copy_file(dir + "/" + name, std::string(seeds) + "/" + fs::path(name).filename().string(),
                      fs::copy_options::overwrite_existing);
    }
  }
  // The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed and
  // the file closed before a loader opens it. Opening truncates, so a short input keeps no tail of
  // a longer one before it.
  void Write(const std::string& relative, const std::uint8_t* bytes, std::size_t size) {
    std::ofstream(dir + "/" + relative, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
  }
};

bool Plausible(const double* v, int count) {
  // The isfinite test can't be dropped in favour of the range test: a comparison with NaN is
  // false, so NaN would pass as in range. A value exactly at the bound is accepted.
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > CPolydataMethods::kMaxCoordinate) return false;
  return true;
}

bool Plausible(const CVector3d& v) { return Plausible(v.Data(), 3); }

bool Plausible(vtkPolyData* mesh) {
  // A null mesh ends the loop before its first pass and counts as plausible, as does a mesh
  // without points, so callers hand over optional meshes unchecked.
  for (vtkIdType i = 0; mesh && i < mesh->GetNumberOfPoints(); ++i)
    if (!Plausible(mesh->GetPoint(i), 3)) return false;
  return true;
}

// Reads the 4x4 element array as 16 doubles in a row, so the bottom row is held to the same bound
// as the rest.
bool Plausible(vtkMatrix4x4* m) { return Plausible(&m->Element[0][0], 16); }

// Every value the readers put into the model.
const char* ImplausibleValue(MouthObject* mouth) {
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    ArchObject* jaw = mouth->GetArchObject(arch);
    if (!Plausible(jaw->GetArchPolyData())) return "jaw mesh";
    if (!Plausible(jaw->GetArchTransform()->GetMatrix())) return "jaw transform";
    for (const CVector3d& p : jaw->GetDentalArchObject()->m_DentalArchPoints)
      if (!Plausible(p)) return "dental arch point";
  }
  // Ids without a tooth object are skipped, so a sparse case like the fixture's seven teeth
  // passes.
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    if (!Plausible(tooth->GetToothPolyData()) || !Plausible(tooth->GetCrownPolyData())) return "tooth mesh";
    if (!Plausible(tooth->GetBoundaryLinePolyData())) return "boundary line";
    if (tooth->GetToothType() < 0 || tooth->GetToothType() > TOOTH_TYPE_SPROUT_HAT) return "tooth type";
    CoordinateSystem* frame = tooth->GetCoordinateSystem();
    if (!Plausible(frame->GetPoint(ROTATE_CENTER_ORIGIN)) || !Plausible(frame->GetAxis1()) ||
        !Plausible(frame->GetAxis2()) || !Plausible(frame->GetAxis3()) || !Plausible(frame->GetMatrix()))
      return "tooth frame";
    ToothFeatureObject* f = tooth->GetToothFeatureObject();
    if (!Plausible(f->GetFeaturePolyData()) || !Plausible(f->GetFAPoint()) || !Plausible(f->GetToothFACCDirection()) ||
        !Plausible(f->GetToothEdgeDirection()) || !Plausible(f->GetToothEdgeMiddlePoint()) ||
        !Plausible(f->GetEdgeLineTwoEndPoints()[0]) || !Plausible(f->GetEdgeLineTwoEndPoints()[1]))
      return "feature record";
    for (int i = 0; i < 3; ++i)
      if (!Plausible(f->GetPoint(i))) return "feature point";
  }
  return nullptr;
}

// The label goes to stderr first, because the abort alone would not tell which part of the model
// was bad.
void CheckModel(MouthObject* mouth) {
  if (const char* what = ImplausibleValue(mouth)) {
    std::fprintf(stderr, "implausible value loaded: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // Built on the first input only. The kinds that load through this mouth therefore work on a
  // model that already carries what earlier inputs loaded, and a failure may depend on more than
  // the last input.
  static Fixture fixture;
  MouthObject* mouth = fixture.data->GetMouthObject();
#if defined(FUZZ_KIND_case_file)
  fixture.Write("c1.rtd", bytes, size);
  // A whole-case load gets its own empty model for each input, so its result owes nothing to
  // earlier loads. The work path and case id must be set first, as LoadData takes no arguments.
  MolvraData fresh;
  fresh.SetWorkPath(fixture.dir + "/");
  fresh.SetCaseId("c1");
  fresh.LoadData();
  CheckModel(fresh.GetMouthObject());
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
#if !defined(FUZZ_KIND_case_file)
  // Checking after each input stops the run at the one that brought the bad value in, before later
  // loads can cover it.
  CheckModel(mouth);
#endif
  return 0;
}
