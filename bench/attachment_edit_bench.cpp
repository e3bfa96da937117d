// Attachment editing on the synthetic case with every tooth refined to about
// 20,000 and 50,000 triangles: one body-drag step of an attachment over its tooth, the
// plan write included (the surface snap and the footprint fit query the
// tooth's shared tree), reported as p50 and p95 over 1,000 mouse events; its
// peer, the per-event cost of building one cell locator over the moved tooth;
// the parts of a step alone; and template 0 (molar distalization) on the
// whole case.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellLocator.h>
#include <vtkCommand.h>
#include <vtkInteractorObserver.h>
#include <vtkLinearSubdivisionFilter.h>
#include <vtkQuadricDecimation.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/AttatchmentList.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/SafeFileWriter.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"

namespace {

// Used without null checks, so the synthetic case must contain this tooth. It is also among ids 1
// to 16, the ones left visible, so it can be seen and picked.
constexpr ToothID kTooth = 8;

// The tooth's mesh refined in place to about the triangles: subdivided
// until it has more, then decimated down to them (same shape and place).
void Refine(ToothObject* tooth, int triangles) {
  vtkSmartPointer<vtkPolyData> mesh = tooth->GetToothPolyData();
  // Each pass splits a triangle into four, so a mesh of 3,000 goes to 12,000 and then 48,000 for a
  // target of 20,000. The mesh must hold triangles to begin with, or the count would never grow.
  while (mesh->GetNumberOfCells() < triangles) {
    vtkNew<vtkLinearSubdivisionFilter> split;
    split->SetInputData(mesh);
    split->SetNumberOfSubdivisions(1);
    split->Update();
    // The smart pointer keeps this output alive after its filter goes out of scope at the end of
    // the pass.
    mesh = split->GetOutput();
  }
  vtkNew<vtkQuadricDecimation> fewer;
  fewer->SetInputData(mesh);
  // The reduction is the share to remove: from 48,000 down to 20,000 it is 1 - 20,000 / 48,000,
  // about 0.58.
  fewer->SetTargetReduction(1.0 - static_cast<double>(triangles) / mesh->GetNumberOfCells());
  fewer->Update();
  // Copied into the tooth's existing mesh object, so the actor and others holding that object get
  // the refined shape.
  tooth->GetToothPolyData()->DeepCopy(fewer->GetOutput());
}

// A whole editing session without the program's window: case data, off-screen view, block manager,
// attachment block and plan block. The constructor's order matters, since the teeth must exist
// before they are refined and the plans need the mouth object.
struct Case {
  explicit Case(int triangles) {
    root = molvra::test::MakeTempDir("attachment_bench");
    const std::string folder = root + "/case_bench/";
    std::filesystem::create_directories(folder);
    data.SetWorkPath(folder);
    data.SetCaseId("case_bench");
    data.LoadData();
    window->SetSize(800, 600);
    window->OffScreenRenderingOn();
    interactor->SetRenderWindow(window);
    view.Init(window);
    manager.SetRenderWindowManager(&view);
    manager.SetMolvraData(&data);
    view.GetInteractorStyle()->SetFunctionBlockManager(&manager);
    // The casts give both elements one type, which the braced list needs for the loop to deduce
    // it.
    for (AbstractFunctionBlock* b :
         {static_cast<AbstractFunctionBlock*>(block), static_cast<AbstractFunctionBlock*>(plan)}) {
      manager.RegisterGenerator(b);
      b->SetRenderWindowManager(&view);
      b->SetFunctionBlockManager(&manager);
      b->SetMolvraData(&data);
    }
    manager.SetOperateStep(16);
    // Built and refined before the blocks are opened, so they start on the heavy meshes.
    molvra::test::BuildSyntheticCase(data, folder, "case_bench");
    mouth = data.GetMouthObject();
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) Refine(tooth, triangles);
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) {
        view.GetRenderer()->AddActor(tooth->GetToothActor());
        // The teeth above id 16 are loaded and refined but hidden, so they add nothing to a
        // render.
        tooth->GetToothActor()->SetVisibility(id <= 16);
      }
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    // The shapes are made beside the program and test binaries.
    block->Getm_AttatchmentRepositoryPtr()->LoadFromFolder(MouthObject::GetExePath(true) + "../bin/attachments/");
    BuildPlan(kUpperArch);
    BuildPlan(kLowerArch);
    // Decimation reaches its target only roughly, so the true count is kept for the report;
    // "this->" is needed because the parameter hides the member.
    this->triangles = mouth->GetToothObject(kTooth)->GetToothPolyData()->GetNumberOfCells();
  }
  ~Case() {
    std::error_code ec;
    // The error_code form does not throw on a failed removal, which matters in a destructor.
    std::filesystem::remove_all(root, ec);
  }

  void BuildPlan(ArchType arch) {
    TreatmentPlanObject* p = plan->GetTreatmentPlanObject(arch);
    p->SetData(&data, mouth);
    // Emptied first, so the two nodes added next are the plan's own; the stages are generated once
    // both are in.
    p->ResetPlan();
    p->AddNode();
    p->AddNode();
    p->GenerateStages();
    plan->SetTreatmentName(arch, "plan1");
  }

  // A facial view of the tooth, 0.02 mm a pixel.
  void LookAtTooth(ToothID id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    // The FA point and axes are in the mesh's coordinates; this transform takes them to where the
    // tooth stands in the scene.
    vtkLinearTransform* t = tooth->GetToothActor()->GetUserTransform();
    double fa[3], from[3], up[3];
    const CVector3d f = tooth->GetToothFeatureObject()->GetFAPoint();
    const CVector3d a2 = tooth->GetCoordinateSystem()->GetAxis2();
    const CVector3d a3 = tooth->GetCoordinateSystem()->GetAxis3();
    for (int k = 0; k < 3; ++k) fa[k] = f[k], from[k] = a2[k], up[k] = a3[k];
    t->TransformPoint(fa, fa);
    // Directions go through TransformVector, which leaves out the translation that a point needs.
    t->TransformVector(from, from);
    t->TransformVector(up, up);
    vtkCamera* camera = view.GetRenderer()->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(fa);
    // Under parallel projection the distance of 200 does not change the size on screen; it only
    // puts the camera clear of the tooth.
    camera->SetPosition(fa[0] + 200 * from[0], fa[1] + 200 * from[1], fa[2] + 200 * from[2]);
    camera->SetViewUp(up);
    // The parallel scale is half the view height in world units: 300 of the 600 pixels at 0.02 mm
    // each make 6 mm.
    camera->SetParallelScale(0.02 * 300);
    view.GetRenderer()->ResetCameraClippingRange();
    // Rendered once here, so the view is up to date before points are turned into pixels or
    // picked.
    window->Render();
  }

  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager view;
  FunctionBlockManager manager;
  AttachmentFB* block = new AttachmentFB;
  TreatmentPlanFB* plan = new TreatmentPlanFB;
  vtkIdType triangles = 0;
};

// Builds a case on first request for a triangle count and keeps it until the program ends, because
// refining every tooth is slow. The benchmarks thus share its state, so those that place
// attachments delete earlier ones first.
Case& TheCase(int triangles) {
  static std::map<int, std::unique_ptr<Case>> cases;
  // A missing key yields a null pointer here, which the next line fills.
  auto& c = cases[triangles];
  if (!c) c = std::make_unique<Case>(triangles);
  return *c;
}

// Adds up the time the window spends rendering.
struct RenderClock {
  void Start() { begun = std::chrono::steady_clock::now(); }
  // Adds to the total instead of replacing it, so several renders within one step are all counted.
  void End() { total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count(); }
  std::chrono::steady_clock::time_point begun;
  double total = 0.0;
};

// Sorts the caller's vector in place, so anything needing the event order must be done before. For
// 1,000 samples the indexes are 500 and 950, for 50 they are 25 and 47.
void Report(benchmark::State& state, std::vector<double>& times, const Case& c) {
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
  }
  state.counters["triangles"] = static_cast<double>(c.triangles);
}

// One drag step per event, back and forth over the FA point of tooth 8.
void BM_BodyDragStep(benchmark::State& state) {
  Case& c = TheCase(static_cast<int>(state.range(0)));
  // The shared case may still hold attachments from an earlier run, which would change what a step
  // has to do.
  c.block->DeleteAllAttachment();
  c.LookAtTooth(kTooth);
  const CVector3d fa = c.mouth->GetToothObject(kTooth)->GetToothFeatureObject()->GetFAPoint();
  double p[3] = {fa[0], fa[1], fa[2]};
  c.mouth->GetToothObject(kTooth)->GetToothActor()->GetUserTransform()->TransformPoint(p, p);
  double d[3];
  vtkInteractorObserver::ComputeWorldToDisplay(c.view.GetRenderer(), p[0], p[1], p[2], d);
  const int x = static_cast<int>(d[0]), y = static_cast<int>(d[1]);
  // The pointer is put over the tooth's FA point before the paste.
  molvra::test::MoveMouse(c.interactor, x, y);
  c.block->Setm_CurSelectAttachmentName("a2");
  c.block->PasteAttachment();
  AttachmentObject* a = c.block->Getm_SelectedAttachmentModel();
  if (!a) {
    // Stops before the attachment is used; the benchmark is then reported as failed and has no
    // timings.
    state.SkipWithError("no attachment");
    return;
  }
  // The body: a pixel of its top off the handle's side.
  double b[6];
  a->GetPolyData()->GetBounds(b);
  // A quarter of the way along x and y on the top face: bounds of -1 to 1 give -0.5. The point is
  // in the shape's own coordinates until the transform below moves it into the scene.
  double q[3] = {b[0] + (b[1] - b[0]) * 0.25, b[2] + (b[3] - b[2]) * 0.25, b[5]};
  a->GetActor()->GetUserTransform()->TransformPoint(q, q);
  vtkInteractorObserver::ComputeWorldToDisplay(c.view.GetRenderer(), q[0], q[1], q[2], d);
  const int bx = static_cast<int>(d[0]), by = static_cast<int>(d[1]);
  // The press starts the drag through the normal mouse path; the loop then calls the move handler
  // directly.
  molvra::test::PressLeft(c.interactor, bx, by);
  // The render the step ends in, timed apart: the logic is the rest.
  RenderClock clock;
  // The tags are kept because the clock is a local and the window outlives this function, so both
  // observers have to be removed before it returns.
  const unsigned long startTag = c.window->AddObserver(vtkCommand::StartEvent, &clock, &RenderClock::Start);
  const unsigned long endTag = c.window->AddObserver(vtkCommand::EndEvent, &clock, &RenderClock::End);
  std::vector<double> times, logic;
  int k = 0;
  for (auto _ : state) {
    // Ten steps of +2 pixels, then ten of -2: the pointer goes out 20 pixels and is back after 20
    // events, so it stays over the tooth through all 1,000.
    const int dx = (k++ % 20) < 10 ? 2 : -2;
    state.PauseTiming();
    // Moves on from the last position along a level line. No event is raised, so the handler runs
    // only in the timed call below.
    c.interactor->SetEventInformation(c.interactor->GetEventPosition()[0] + dx, by, 0, 0);
    state.ResumeTiming();
    // Reset for each step, so the subtraction below removes only this step's rendering.
    clock.total = 0.0;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(c.block->MousePressMove(MOUSE_LEFT));
    const double whole = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.push_back(whole);
    logic.push_back(whole - clock.total);
  }
  c.window->RemoveObserver(startTag);
  c.window->RemoveObserver(endTag);
  // Ends the drag, so the next benchmark on the shared case does not begin with the button held.
  molvra::test::ReleaseLeft(c.interactor, bx, by);
  Report(state, times, c);
  std::sort(logic.begin(), logic.end());
  if (!logic.empty()) {
    state.counters["logic_p50_ms"] = logic[logic.size() / 2];
    state.counters["logic_p95_ms"] = logic[std::min(logic.size() - 1, logic.size() * 95 / 100)];
  }
}
// Fixed at 1,000 iterations, because each one is a mouse event and the percentiles are taken over
// them.
BENCHMARK(BM_BodyDragStep)->Arg(20000)->Arg(50000)->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The per-event cost the tree replaces: a locator over the moved tooth.
void BM_PeerCellLocatorOverMovedTooth(benchmark::State& state) {
  Case& c = TheCase(static_cast<int>(state.range(0)));
  ToothObject* tooth = c.mouth->GetToothObject(kTooth);
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The filter and locator are new in each iteration, so nothing from the previous event is
    // reused.
    vtkNew<vtkTransformPolyDataFilter> moved;
    moved->SetInputData(tooth->GetToothPolyData());
    moved->SetTransform(tooth->GetToothActor()->GetUserTransform());
    moved->Update();
    vtkNew<vtkCellLocator> locator;
    locator->SetDataSet(moved->GetOutput());
    // Called explicitly so the tree is built inside the timed span, though nothing searches it.
    locator->BuildLocator();
    benchmark::DoNotOptimize(locator->GetNumberOfBuckets());
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  Report(state, times, c);
}
BENCHMARK(BM_PeerCellLocatorOverMovedTooth)
    ->Arg(20000)
    ->Arg(50000)
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MolarDistalizationTemplate(benchmark::State& state) {
  // Always the 20,000-triangle case, since the template works on the whole mouth and not on one
  // tooth.
  Case& c = TheCase(20000);
  int placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration starts with no attachments, and the deletion is kept out of the timing.
    c.block->DeleteAllAttachment();
    state.ResumeTiming();
    c.block->AutoAddAttachment(AUTO_ATTACHMENT_MOLAR_DISTALIZATION);
    state.PauseTiming();
    // Counted afresh each time, so the counter shows what one run placed and not a sum over the
    // iterations.
    placed = 0;
    for (const auto& entry : c.block->GetWholeAttachmentsOnToothInfoMap())
      placed += static_cast<int>(entry.second.size());
    state.ResumeTiming();
  }
  state.counters["placed"] = placed;
  state.counters["triangles"] = static_cast<double>(c.triangles);
}
BENCHMARK(BM_MolarDistalizationTemplate)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where a step's time goes, each part alone on the same attachment: the
// tooth pick, the footprint fit on the tree, the plan push and write, the
// render, each as a drag step does it.
void BM_DragStepParts(benchmark::State& state) {
  Case& c = TheCase(20000);
  c.block->DeleteAllAttachment();
  c.LookAtTooth(kTooth);
  const CVector3d fa = c.mouth->GetToothObject(kTooth)->GetToothFeatureObject()->GetFAPoint();
  double p[3] = {fa[0], fa[1], fa[2]};
  c.mouth->GetToothObject(kTooth)->GetToothActor()->GetUserTransform()->TransformPoint(p, p);
  double d[3];
  vtkInteractorObserver::ComputeWorldToDisplay(c.view.GetRenderer(), p[0], p[1], p[2], d);
  molvra::test::MoveMouse(c.interactor, int(d[0]), int(d[1]));
  c.block->Setm_CurSelectAttachmentName("a2");
  c.block->PasteAttachment();
  AttachmentObject* a = c.block->Getm_SelectedAttachmentModel();
  // Sums over the iterations; the counters are therefore means, not the percentiles that the drag
  // benchmark gives.
  double tp = 0, tf = 0, ts = 0, tr = 0;
  int n = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // The pixel stays the same throughout, so this times a steady pick on the attachment's own
    // tooth.
    c.block->PickToothForDrag(int(d[0]), int(d[1]), a->GetToothObject());
    auto t1 = std::chrono::steady_clock::now();
    CVector3d nn(0, 0, 1), m;
    vtkSmartPointer<vtkCellLocator> loc;
    c.block->FindFittingPlanOfAttachmentOnTooth(a->GetToothObject(), a, loc, nn, m);
    auto t2 = std::chrono::steady_clock::now();
    // Raised again in each iteration, ahead of the update and the write.
    c.plan->SetIsSaveTreatmentFile(kUpperArch, true);
    c.plan->AutoUpdateTransform(a);
    {
      // Lives only for this block, so it covers the save and is gone before the next time stamp;
      // its own clean-up counts as plan writing.
      SafeFileWriter::DeferredFlush notYet;  // as a drag step writes it
      c.plan->SaveTreatmentFile();
    }
    auto t3 = std::chrono::steady_clock::now();
    c.window->Render();
    auto t4 = std::chrono::steady_clock::now();
    tp += std::chrono::duration<double, std::milli>(t1 - t0).count();
    tf += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ts += std::chrono::duration<double, std::milli>(t3 - t2).count();
    tr += std::chrono::duration<double, std::milli>(t4 - t3).count();
    ++n;
  }
  state.counters["pick_ms"] = tp / n;
  state.counters["fit_ms"] = tf / n;
  state.counters["plan_write_ms"] = ts / n;
  state.counters["render_ms"] = tr / n;
}
// The fixed count also keeps the divisor n above zero.
BENCHMARK(BM_DragStepParts)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

// Supplies the program's main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
