// Save and load of a whole case: two jaws of about 300,000 triangles and 32
// teeth of about 10,000 triangles, through every case file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"

namespace {

struct BenchCase {
  std::string dir = molvra::test::MakeTempDir("case-bench");
  MolvraData data;
  BenchCase() {
    molvra::test::SyntheticCaseOptions options;
    for (ToothID id = 1; id <= 32; ++id) options.teeth.push_back(id);
    options.jawTriangles = 300000;
    options.toothResolution = 25;
    molvra::test::BuildSyntheticCase(data, dir, "bench", options);
  }
  ~BenchCase() { std::filesystem::remove_all(dir); }
};

BenchCase& Case() {
  static BenchCase c;
  return c;
}

void BM_SaveRtd(benchmark::State& state) {
  MouthObject* mouth = Case().data.GetMouthObject();
  for (auto _ : state) benchmark::DoNotOptimize(mouth->SaveRtdFile());
}

void BM_SaveSrtd(benchmark::State& state) {
  MouthObject* mouth = Case().data.GetMouthObject();
  for (auto _ : state) benchmark::DoNotOptimize(mouth->SaveSrtdFile());
}

void BM_SaveStateFiles(benchmark::State& state) {
  MouthObject* mouth = Case().data.GetMouthObject();
  for (auto _ : state) {
    mouth->SaveTeethTypeData();
    mouth->SaveAngleCalBowData();
    mouth->SaveCmvCreateTeethBase();
  }
}

// Written after every committed tooth move, on the GUI thread.
void BM_SaveEnvironmentState(benchmark::State& state) {
  MouthObject* mouth = Case().data.GetMouthObject();
  for (auto _ : state) benchmark::DoNotOptimize(mouth->SaveEnvironmentStateBeforeClose());
}

void BM_LoadCase(benchmark::State& state) {
  BenchCase& c = Case();
  MouthObject* mouth = c.data.GetMouthObject();
  mouth->SaveRtdFile();
  mouth->SaveTeethTypeData();
  mouth->SaveAngleCalBowData();
  mouth->SaveCmvCreateTeethBase();
  mouth->SaveEnvironmentStateBeforeClose();
  for (auto _ : state) {
    MolvraData fresh;
    fresh.SetWorkPath(c.dir + "/");
    fresh.SetCaseId("bench");
    benchmark::DoNotOptimize(fresh.LoadData());
    bool upper = false, lower = false;
    fresh.GetMouthObject()->LoadEnvironmentStateBeforeClose(upper, lower);
  }
}

BENCHMARK(BM_SaveRtd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSrtd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStateFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEnvironmentState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadCase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
