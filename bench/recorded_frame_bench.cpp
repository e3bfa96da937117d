// One frame of a plan video: the video block's RecordOneFrame on the
// workbench in its 1440 x 900 frame, beside its two parts alone, the grab of
// the workbench and the PNG save. A recording shows each step for 800 ms, so
// a frame must take well under that. Needs a display (Xvfb will do).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "cases/WindowFrameSource.h"
#include "plan/OutputTreatmentVideoFB.h"
#include "bench/QtBenchMain.h"

namespace {

// The frame shown at 1440 x 900, a work folder for the frames.
struct Workbench {
  Workbench() {
    frame.resize(1440, 900);
    frame.show();
    QTest::qWaitForWindowExposed(&frame);
    QTest::qWait(100);
    FunctionBlockManager::GetInstance()->GetMolvraData()->SetWorkPath(work.path().toStdString() + "/");
  }
  QTemporaryDir work;
  MainWindowFramelessWindow frame;
};

Workbench& Bench() {
  static Workbench* bench = new Workbench;
  return *bench;
}

void BM_RecordOneFrame(benchmark::State& state) {
  Workbench& bench = Bench();
  FunctionBlockManager* blocks = FunctionBlockManager::GetInstance();
  auto* video = dynamic_cast<OutputTreatmentVideoFB*>(blocks->GetFunctionBlock(FB_OUTPUT_TREATMENT_VIDEO));
  WindowFrameSource frames(bench.frame.GetMainWindow());
  video->SetFrameSource(&frames);
  video->Setm_StartStep(0);
  blocks->OpenFunctionBlcok(FB_OUTPUT_TREATMENT_VIDEO);
  if (!video->StartRecord()) {
    state.SkipWithError("no frames folder");
    return;
  }
  int step = 0;
  for (auto _ : state)
    if (!video->RecordOneFrame(step++)) state.SkipWithError("frame not written");
  blocks->CloseFunctionBlock(FB_OUTPUT_TREATMENT_VIDEO);
  video->SetFrameSource(nullptr);
  state.counters["width"] = bench.frame.GetMainWindow()->width();
  state.counters["height"] = bench.frame.GetMainWindow()->height();
}
BENCHMARK(BM_RecordOneFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GrabWorkbench(benchmark::State& state) {
  MainWindow* window = Bench().frame.GetMainWindow();
  for (auto _ : state) benchmark::DoNotOptimize(window->grab());
}
BENCHMARK(BM_GrabWorkbench)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SavePng(benchmark::State& state) {
  Workbench& bench = Bench();
  const QPixmap picture = bench.frame.GetMainWindow()->grab();
  const QString path = bench.work.path() + "/frame.png";
  for (auto _ : state)
    if (!picture.save(path)) state.SkipWithError("not saved");
}
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv, nullptr); }
