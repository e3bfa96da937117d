// The alignment parameter and collision blocks on the two-jaw case of 28
// crowns (about 5,000 triangles each), in a 640 x 480 view:
// - one mid-plane drag step (a mouse-move event through the interactor: plane
//   moved, the alignment object's plane updated, message 18, render), p50
//   and p95 over 1,000 events, beside one render of the same scene;
// - opening the alignment collision block (every pair measured, labels
//   made, placed and shown) and one arrow click on a label (the front teeth
//   swung to the new contact, labels re-placed, move announced, undo step and
//   state file), each beside one measurement of every neighbour pair.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <vtkActor.h>
#include <vtkRenderWindow.h>

#include "ai/AlignCollisionFB.h"
#include "ai/AlignParameterFB.h"
#include "arch/AlignTeethObject.h"
#include "ai/MidPlaneAxisObject.h"
#include "attachment/IprObject.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/Subject.h"
#include "core/ToothObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/IdealArchCase.h"
#include "tests/support/InteractorEvents.h"

#if defined(MOLVRA_BENCH_X11)
#include <X11/Xlib.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Takes a copy, so sorting leaves the caller's samples in order. The index is floor(p * n), held
// to the last element: 1,000 values at 0.95 give index 950, and 20 at 0.5 give index 10, the upper
// of the middle two. The empty check comes first because size() - 1 would wrap around.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(std::min<double>(values.size() - 1, std::floor(p * values.size())))];
}

class Messages : public Observer {
 public:
  // The comparison adds 1 for the plane-move message and 0 for others.
  void Update(const SubjectContent& content, void*) override { count += content == SC_MIDLINE_MOVE_DISTANCE; }
  int count = 0;
};

// Makes TranslatePlane callable from the bench, so the headless loop can run a step without the
// mouse handler.
class ParameterBlock : public AlignParameterFB {
 public:
  using AlignParameterFB::TranslatePlane;
};

class CollisionBlock : public AlignCollisionFB {
 public:
  using AlignCollisionFB::SetIPRVectorText;
};

// Both benchmarks build one of these outside their timed loops, so making the crowns never enters
// a sample.
struct Scene {
  std::unique_ptr<molvra::test::BlockScene> scene = std::make_unique<molvra::test::BlockScene>("align-param-bench");
  std::vector<molvra::test::IdealArch> arches;
  int triangles = 0;

  Scene() {
    for (int jaw : {0, 1}) {
      molvra::test::IdealArchOptions options;
      options.jaw = jaw;
      options.resolution = 50;
      options.height = jaw == 0 ? 0.0 : -1.0;
      arches.push_back(molvra::test::BuildIdealArch(options));
    }
    // The addresses are taken only after both arches are in the vector, since a later push_back
    // could move the elements.
    molvra::test::BuildIdealArchCase(scene->data, scene->folder, "case_2600", {&arches[0], &arches[1]});
    scene->view.GetInteractorStyle()->SetFunctionBlockManager(&scene->manager);
    MouthObject* mouth = scene->data.GetMouthObject();
    // Ids without a tooth return null and are skipped.
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) {
        scene->Show(tooth);
        tooth->GetToothActor()->VisibilityOn();
        // Overwritten for each tooth, so the counter shows the last crown's count and not a mean.
        triangles = static_cast<int>(tooth->GetToothPolyData()->GetNumberOfPolys());
      }
  }
  std::vector<int> Pairs(int jaw) const {
    const std::vector<ToothID>& ids = GetToothIDsOfArch(jaw);
    return std::vector<int>(ids.begin(), ids.end());
  }
  // One measurement of the neighbour pairs in both jaws, in milliseconds. It is the yardstick the
  // opening and click times are divided by.
  double PeerCollisions() {
    AlignTeethObject* align = scene->data.GetAlignTeethObject();
    const auto start = Clock::now();
    align->CalcNeighbourCollisions(Pairs(0));
    align->CalcNeighbourCollisions(Pairs(1));
    return Ms(start, Clock::now());
  }
};

void BM_MidPlaneDragStep(benchmark::State& state) {
  Scene s;
  auto* block = s.scene->Register(new ParameterBlock);
  Messages messages;
  block->AddObserver(&messages);
  s.scene->manager.InitFunctionBlcok(FB_ALIGN_PARAMETER);
  s.scene->manager.OpenFunctionBlcok(FB_ALIGN_PARAMETER);
  s.scene->LookAt(CVector3d(0, 0, 0), CVector3d(0, 0, 1), CVector3d(0, 1, 0), 30.0);
  block->OpenAdjustMidPlane();
  // Each visible part overwrites the point, so the press lands on the centre of the last visible
  // one.
  int x = 0, y = 0;
  for (const auto& part : block->GetMidPlaneAxis(kUpperArch)->GetParts())
    if (part.second->GetVisibility()) s.scene->Display(CVector3d(part.second->GetCenter()), x, y);
  vtkRenderWindowInteractor* rwi = s.scene->interactor;
  std::vector<double> steps, renders, headless;
  for (auto _ : state) {
    // Cleared on entry, so the percentiles describe one pass even if the iteration count is
    // raised.
    steps.clear();
    renders.clear();
    headless.clear();
    molvra::test::PressLeft(rwi, x, y);
    for (int i = 0; i < 1000; ++i) {
      // A back-and-forth path one pixel at a time: i = 0 to 19 gives offsets 0 to 19, i = 20 to 39
      // gives 20 down to 1, and i = 40 is at 0 again. The plane therefore stays near its start
      // however many events are sent.
      const int at = x + ((i / 20) % 2 == 0 ? (i % 20) : 20 - (i % 20));
      const auto start = Clock::now();
      molvra::test::MoveMouse(rwi, at, y);
      steps.push_back(Ms(start, Clock::now()));
    }
    molvra::test::ReleaseLeft(rwi, x, y);
    // Headless: the same steps without the view's render.
    block->MousePress(MOUSE_LEFT);
    for (int i = 0; i < 1000; ++i) {
      const int at = x + ((i / 20) % 2 == 0 ? (i % 20) : 20 - (i % 20));
      const auto start = Clock::now();
      // Sets the pointer position without raising an event, so the interactor style does not run
      // and the two calls below are the whole step.
      rwi->SetEventInformation(at, y);
      block->TranslatePlane(kUpperArch);
      // Sent by hand because the mouse handler is bypassed; the message counter therefore takes in
      // both loops.
      block->SendMidLineMoveDistanceInfo();
      headless.push_back(Ms(start, Clock::now()));
    }
    block->MouseRelease(MOUSE_LEFT);
    // Plain renders of the resting scene; their median is the divisor for the ratios.
    for (int i = 0; i < 100; ++i) {
      const auto start = Clock::now();
      s.scene->window->Render();
      renders.push_back(Ms(start, Clock::now()));
    }
  }
  const double p50 = Percentile(steps, 0.5), p95 = Percentile(steps, 0.95), render = Percentile(renders, 0.5);
  const double h50 = Percentile(headless, 0.5), h95 = Percentile(headless, 0.95);
  state.counters["headless_p50_ms"] = h50;
  state.counters["headless_p95_ms"] = h95;
  state.counters["step_p50_ms"] = p50;
  state.counters["step_p95_ms"] = p95;
  state.counters["render_ms"] = render;
  state.counters["p95_per_render"] = p95 / render;
  state.counters["messages"] = messages.count;
  state.counters["triangles_per_crown"] = s.triangles;
  std::printf(
      "mid-plane drag step headless p50 %.3f ms, p95 %.3f ms (target 10 ms); with the render p50 %.2f ms, p95 %.2f ms; "
      "one render %.2f ms; ratios headless p95/render %.6f, step p95/render %.2f\n",
      h50, h95, p50, p95, render, h95 / render, p95 / render);
  // The observer is a local destroyed before the scene, so it must be detached while the block can
  // still be told.
  block->RemoveObserver(&messages);
  block->ExitFunctionBlock();
}
// One iteration is enough because the samples are taken inside it. The library's own time covers
// all the loops together, so read the counters instead.
BENCHMARK(BM_MidPlaneDragStep)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CollisionBlockOpenAndClick(benchmark::State& state) {
  Scene s;
  auto* block = s.scene->Register(new CollisionBlock);
  s.scene->data.SetVisbleArch(kUpperArch);
  s.scene->LookAt(CVector3d(0, 0, 6), CVector3d(0, -1, 0), CVector3d(0, 0, 1), 38.0);
  s.scene->manager.InitFunctionBlcok(FB_ALIGN_COLLISION);
  std::vector<double> opens, clicks, peers;
  for (auto _ : state) {
    auto start = Clock::now();
    s.scene->manager.OpenFunctionBlcok(FB_ALIGN_COLLISION);
    opens.push_back(Ms(start, Clock::now()));
    // Measured right after each opening, so both times come from the same scene and machine state.
    peers.push_back(s.PeerCollisions());
    // A contact label made visible at 0.0, stepped up to 0.1 and back.
    IprObject* label = block->GetIprObjects().at(8);
    block->SetIPRVectorText(8, 0.0, NEIGHBORHOOD_GAP);
    s.scene->window->Render();
    // The label's screen place has to be current before its arrow corners are read as click
    // pixels.
    block->OnViewChange();
    // Up then down, so each iteration ends where it began and gives two click samples to one
    // opening sample. The corners are read again for the second click because the first one
    // re-places the labels.
    for (bool up : {true, false}) {
      CVector3d v[3];
      label->GetTriangleVertices(up, v);
      // The mean of the corners lies inside the triangle, which leaves room for cutting the
      // position down to whole pixels.
      const CVector3d at = (v[0] + v[1] + v[2]) / 3;
      start = Clock::now();
      molvra::test::PressLeft(s.scene->interactor, static_cast<int>(at[0]), static_cast<int>(at[1]));
      molvra::test::ReleaseLeft(s.scene->interactor, static_cast<int>(at[0]), static_cast<int>(at[1]));
      clicks.push_back(Ms(start, Clock::now()));
    }
    // Closed outside the samples, so the next iteration times a full opening again.
    s.scene->manager.CloseFunctionBlock(FB_ALIGN_COLLISION);
  }
  const double open = Percentile(opens, 0.5), click = Percentile(clicks, 0.5), peer = Percentile(peers, 0.5);
  state.counters["open_ms"] = open;
  state.counters["click_ms"] = click;
  state.counters["pairs_pass_ms"] = peer;
  state.counters["labels"] = static_cast<double>(block->GetIprObjects().size());
  state.counters["open_per_pass"] = open / peer;
  state.counters["click_per_pass"] = click / peer;
  std::printf("collision block open %.1f ms, arrow click %.1f ms, one pass over %zu pairs %.1f ms; ratios %.2f, %.2f\n",
              open, click, block->GetIprObjects().size(), peer, open / peer, click / peer);
  block->ExitFunctionBlock();
}
BENCHMARK(BM_CollisionBlockOpenAndClick)->Unit(benchmark::kMillisecond)->Iterations(10);

// VTK's X render window crashes when it cannot reach a display, so look first.
bool DisplayReachable() {
#if defined(MOLVRA_BENCH_X11)
  // A null name makes Xlib use the DISPLAY environment variable.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
#endif
  // Without the X11 build flag nothing is probed and the answer is always true.
  return true;
}

}  // namespace

// The display is checked before a benchmark can create a window. Exit code 2 means no display, 1
// an unknown argument.
int main(int argc, char** argv) {
  if (!DisplayReachable()) {
    std::fprintf(stderr, "align_parameter_bench needs a display; run it under Xvfb\n");
    return 2;
  }
  // Initialize takes the flags it knows out of argv, so what is left for the next check is
  // unrecognized.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
