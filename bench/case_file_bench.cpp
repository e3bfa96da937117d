// Save and load of a whole case: two jaws of about 300,000 triangles and 32
// teeth of about 10,000 triangles, through every case file; the mesh
// setters with the reductions they start for the saves; and a save right
// after an edit, timed from the edit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>

#include "arch/OcclusalInterferenceObject.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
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

// The saves write the reductions kept since the meshes were set; the untimed
// first save waits for those the building of the case started.
void BM_SaveRtd(benchmark::State& state) {
  MouthObject* mouth = Case().data.GetMouthObject();
  mouth->SaveRtdFile();
  for (auto _ : state) benchmark::DoNotOptimize(mouth->SaveRtdFile());
}

void BM_SaveSrtd(benchmark::State& state) {
  MouthObject* mouth = Case().data.GetMouthObject();
  mouth->SaveSrtdFile();
  for (auto _ : state) benchmark::DoNotOptimize(mouth->SaveSrtdFile());
}

// Copies of every jaw and tooth mesh of the case, to set them again.
struct CaseMeshes {
  std::map<ArchType, vtkSmartPointer<vtkPolyData>> jaws;
  std::map<ToothID, vtkSmartPointer<vtkPolyData>> teeth;
  explicit CaseMeshes(MouthObject* mouth) {
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      jaws[arch] = vtkSmartPointer<vtkPolyData>::New();
      jaws[arch]->DeepCopy(mouth->GetArchObject(arch)->GetArchPolyData());
    }
    for (ToothID id = 1; id <= 32; ++id) {
      if (ToothObject* tooth = mouth->GetToothObject(id)) {
        teeth[id] = vtkSmartPointer<vtkPolyData>::New();
        teeth[id]->DeepCopy(tooth->GetToothPolyData());
      }
    }
  }
  void SetAll(MouthObject* mouth) const {
    for (const auto& jaw : jaws) mouth->GetArchObject(jaw.first)->SetArchPolyData(jaw.second);
    for (const auto& tooth : teeth) mouth->GetToothObject(tooth.first)->SetToothPolyData(tooth.second);
  }
  void WaitForReductions(MouthObject* mouth) const {
    for (const auto& jaw : jaws) {
      benchmark::DoNotOptimize(mouth->GetArchObject(jaw.first)->GetCaseFileArchPolyData());
      benchmark::DoNotOptimize(mouth->GetArchObject(jaw.first)->GetReducedArchPolyData());
    }
    for (const auto& tooth : teeth)
      benchmark::DoNotOptimize(mouth->GetToothObject(tooth.first)->GetReducedToothPolyData());
  }
};

// The setters of every mesh of the case on the calling (GUI) thread; their
// reductions are waited for outside the timing.
void BM_SetMeshes(benchmark::State& state) {
  MouthObject* mouth = Case().data.GetMouthObject();
  const CaseMeshes meshes(mouth);
  for (auto _ : state) {
    meshes.SetAll(mouth);
    state.PauseTiming();
    meshes.WaitForReductions(mouth);
    state.ResumeTiming();
  }
}

// The setters and the reductions they start, until every one is done: the
// work a save no longer does.
void BM_SetMeshesUntilReduced(benchmark::State& state) {
  MouthObject* mouth = Case().data.GetMouthObject();
  const CaseMeshes meshes(mouth);
  for (auto _ : state) {
    meshes.SetAll(mouth);
    meshes.WaitForReductions(mouth);
  }
}

// Both case files written right after an edit, the clock started before the
// edit, from a quiet state (every reduction done). Range 0: a segmentation
// done (the upper jaw's 16 teeth get new meshes); 1: a tooth moved (its frame
// shifted, the contact colours of it and its neighbours shown again).
void BM_SaveRightAfterEdit(benchmark::State& state) {
  MouthObject* mouth = Case().data.GetMouthObject();
  const CaseMeshes meshes(mouth);
  OcclusalInterferenceObject contacts;
  contacts.SetMolvraData(&Case().data);
  int k = 0;
  using Clock = std::chrono::steady_clock;
  double editMs = 0, rtdMs = 0, srtdMs = 0;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    state.PauseTiming();
    meshes.WaitForReductions(mouth);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    if (state.range(0) == 0) {
      for (ToothID id = 1; id <= 16; ++id) mouth->GetToothObject(id)->SetToothPolyData(meshes.teeth.at(id));
    } else {
      CoordinateSystem* frame = mouth->GetToothObject(8)->GetCoordinateSystem();
      vtkNew<vtkMatrix4x4> moved;
      moved->DeepCopy(frame->GetMatrix());
      moved->SetElement(0, 3, moved->GetElement(0, 3) + (++k % 2 ? 0.1 : -0.1));
      frame->SetMatrix(moved);
      for (ToothID id : {7, 8, 9, 24, 25}) contacts.ShowToothDepthColour(id, true);
    }
    const Clock::time_point edited = Clock::now();
    benchmark::DoNotOptimize(mouth->SaveRtdFile());
    const Clock::time_point rtd = Clock::now();
    benchmark::DoNotOptimize(mouth->SaveSrtdFile());
    editMs += ms(edited - start);
    rtdMs += ms(rtd - edited);
    srtdMs += ms(Clock::now() - rtd);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["edit_ms"] = editMs / n;
  state.counters["rtd_ms"] = rtdMs / n;
  state.counters["srtd_ms"] = srtdMs / n;
}
BENCHMARK(BM_SaveRightAfterEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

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

// A jaw dropped right after its mesh was set (a case closed at once, or a
// mesh set again): its unfinished reductions are cut short, not waited out.
void BM_DropJawRightAfterSet(benchmark::State& state) {
  const vtkSmartPointer<vtkPolyData> mesh = Case().data.GetMouthObject()->GetArchObject(kLowerArch)->GetArchPolyData();
  for (auto _ : state) {
    ArchObject jaw(kLowerArch);
    jaw.SetArchPolyData(mesh);
  }
}

BENCHMARK(BM_SaveRtd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSrtd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetMeshes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetMeshesUntilReduced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropJawRightAfterSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStateFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEnvironmentState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadCase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
