// The trimming step on 300,000-triangle jaws, each beside a peer that does
// the same kind of work with one VTK or CGAL call. Needs a display (the
// block renders), e.g. under Xvfb: DISPLAY=:1 build/bench/trim_step_bench
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>
#include <vtkCamera.h>
#include <vtkCellLocator.h>
#include <vtkClipPolyData.h>
#include <vtkDijkstraGraphGeodesicPath.h>
#include <vtkInteractorObserver.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ViewpointControlFB.h"
#include "korvel/CGALFillHole.h"
#include "prepare/GumCuttingLineRecord.h"
#include "prepare/RepairModelFB.h"
#include "tests/support/SyntheticRepairScans.h"
#include "tests/support/SyntheticShapes.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

namespace {

// Times RepairModelFB's cut, spline, lasso and history calls on generated jaws, and hole filling
// on a flat sheet that needs no window. The jaw benchmarks share one Scene, so the operate type,
// line record, camera and meshes that one leaves behind are what the next one finds. Cut and drag
// prepare alike: RecordLine writes a line to disk, ReadGumCuttingLine loads it into the block, and
// only the block call after that is timed. The lasso goes in through the manager's mouse events
// instead. The history benchmark swaps the shared jaws' meshes and is registered last.
constexpr int kJawTriangles = 300000;

// The block over a case of two 300,000-triangle jaws in a real window.
struct Scene {
  // The case folder is still empty when LoadData runs, so the jaws come from the generator and are
  // set after it, before the block is opened.
  Scene() {
    window->SetSize(800, 600);
    interactor->SetRenderWindow(window);
    renderWindowManager.Init(window);
    auto* view = new ViewpointControlFB;
    manager.RegisterGenerator(view);
    block = new RepairModelFB;
    manager.RegisterGenerator(block);
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    view->SetRenderWindowManager(&renderWindowManager);
    block->SetRenderWindowManager(&renderWindowManager);
    root = molvra::test::MakeTempDir("trim-bench");
    folder = root + "/case_0522/";
    fs::create_directories(folder);
    data.SetWorkPath(folder);
    data.SetCaseId("case_0522");
    data.LoadData();
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      jaws[arch] = molvra::test::MakeTrimJaw(arch, kJawTriangles, arch == kLowerArch);
      ArchObject* jaw = data.GetMouthObject()->GetArchObject(arch);
      jaw->SetArchPolyData(jaws[arch].mesh);
      jaw->SetArchExist(true);
      data.GetMouthObject()->GetArchPicker()->AddPickList(jaw->GetArchActor());
    }
    manager.OpenFunctionBlcok(FB_REPAIR_MODEL);
    manager.OnArchVisible(kLowerArch);
  }
  // Runs at program exit, as TheScene holds the scene in a static. The error_code overload keeps a
  // failed removal from throwing out of a destructor.
  ~Scene() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  vtkPolyData* Mesh(ArchType arch) { return data.GetMouthObject()->GetArchObject(arch)->GetArchPolyData(); }
  // A closed gum line of n control points as its record restores it.
  void RecordLine(ArchType arch, int n) {
    std::vector<GumCuttingLinePoint> control;
    for (const CVector3d& p : molvra::test::TrimLinePoints(jaws[arch], n)) control.push_back({p, 0});
    vtkNew<vtkPoints> line;
    for (const CVector3d& p : molvra::test::TrimLinePoints(jaws[arch], 800)) line->InsertNextPoint(p.Data());
    fs::create_directories(folder + "record");
    const std::string base = folder + "record/GumCuttingLine_" + std::to_string(arch);
    // Each temporary stream is closed at the end of its statement, so both files are complete
    // before ReadGumCuttingLine is called. The arch number in the name keeps the two jaws' records
    // apart.
    std::ofstream(base + ".dat", std::ios::binary) << GumCuttingLineRecord::DatBytes(control, line, true);
    std::ofstream(base + ".ply", std::ios::binary) << GumCuttingLineRecord::PlyBytes(Mesh(arch));
  }

  // Members are destroyed in reverse order, so the function block manager goes before the data and
  // the render window manager whose addresses it was given.
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager renderWindowManager;
  MolvraData data;
  FunctionBlockManager manager;
  RepairModelFB* block = nullptr;
  std::string root, folder;
  molvra::test::TrimJaw jaws[2];
};

// Built on the first call, which each benchmark makes before its loop, so building the jaws and
// opening the block are not timed.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Line on the mesh, two-part marking, split, repair, and the record files.
void BM_CutOneJawAlongAClosedLine(benchmark::State& state) {
  Scene& s = TheScene();
  s.block->SetOperateType(0);
  // The library may call a benchmark function several times while it settles on an iteration
  // count, so this setup has to be repeatable: the record is simply overwritten.
  s.RecordLine(kLowerArch, 60);
  if (!s.block->ReadGumCuttingLine(kLowerArch)) state.SkipWithError("no line");
  for (auto _ : state) s.block->CutArchGum(kLowerArch);
  state.counters["kept_triangles"] = static_cast<double>(s.block->GetCutResult(kLowerArch)->GetNumberOfPolys());
  state.counters["triangles"] = static_cast<double>(s.Mesh(kLowerArch)->GetNumberOfPolys());
}
BENCHMARK(BM_CutOneJawAlongAClosedLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerClipByAPlane(benchmark::State& state) {
  Scene& s = TheScene();
  vtkNew<vtkPlane> plane;
  plane->SetOrigin(0, 0, 0);
  plane->SetNormal(0, 1, 0);
  for (auto _ : state) {
    // A new filter each round: VTK does not execute an unchanged filter again, so a second Update
    // on the same one would time almost nothing.
    vtkNew<vtkClipPolyData> clip;
    clip->SetInputData(s.Mesh(kLowerArch));
    clip->SetClipFunction(plane);
    clip->Update();
    benchmark::DoNotOptimize(clip->GetOutput()->GetNumberOfCells());
  }
}
BENCHMARK(BM_PeerClipByAPlane)->Unit(benchmark::kMillisecond)->UseRealTime();

// One control-point drag step: the 800-point spline draped on the jaw.
void BM_DragMoveSplineAndDrape(benchmark::State& state) {
  Scene& s = TheScene();
  s.block->SetOperateType(0);
  s.RecordLine(kLowerArch, 60);
  if (!s.block->ReadGumCuttingLine(kLowerArch)) state.SkipWithError("no line");
  // The control points stay where the record put them, so each round repeats the same line without
  // any mouse event.
  for (auto _ : state) s.block->UpdateSpline(kLowerArch);
  state.counters["line_points"] = static_cast<double>(s.block->GetLinePolyData(kLowerArch)->GetNumberOfPoints());
}
BENCHMARK(BM_DragMoveSplineAndDrape)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Peer800ClosestPointQueries(benchmark::State& state) {
  Scene& s = TheScene();
  vtkCellLocator* locator = s.data.GetMouthObject()->GetArchObject(kLowerArch)->GetCellLocator();
  // As many points as RecordLine stores for a line, so the peer makes one search per line point.
  const std::vector<CVector3d> points = molvra::test::TrimLinePoints(s.jaws[kLowerArch], 800);
  for (auto _ : state)
    for (const CVector3d& p : points) {
      double c[3], d2;
      vtkIdType cell;
      int sub;
      locator->FindClosestPoint(p.Data(), c, cell, sub, d2);
      benchmark::DoNotOptimize(cell);
    }
}
BENCHMARK(BM_Peer800ClosestPointQueries)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 30-point lasso round the attachment: its loop, region and paint (the
// right-button release), the lasso drawn before each round.
void BM_LassoOf30Points(benchmark::State& state) {
  Scene& s = TheScene();
  s.block->SetOperateType(3);
  const CVector3d centre = s.jaws[kLowerArch].bumpCentre;
  vtkRenderer* renderer = s.renderWindowManager.GetRenderer();
  vtkCamera* camera = renderer->GetActiveCamera();
  // The view looks down the y axis, so the up vector has to be another axis, here z. The parallel
  // scale is half the view height: 8 gives 16 units over 600 pixels, or 37.5 pixels per unit, so
  // the 0.7 added to the bump radius becomes about 26 pixels.
  camera->ParallelProjectionOn();
  camera->SetFocalPoint(centre.Data());
  camera->SetPosition((centre + CVector3d(0, 200, 0)).Data());
  camera->SetViewUp(0, 0, 1);
  camera->SetParallelScale(8);
  renderer->ResetCameraClippingRange();
  std::vector<std::pair<int, int>> pixels;
  // Steps of 12 degrees. k = 30 comes back to the angle of k = 0, which gives 31 pixels and ends
  // the lasso where it began.
  for (int k = 0; k <= 30; ++k) {
    const double a = 2 * M_PI * k / 30, r = molvra::test::kBumpRadius + 0.7;
    const double x = centre[0] + r * std::cos(a), z = centre[2] + r * std::sin(a);
    // TrimJawPoint is given an angle about the y axis and a radius less 25, so the circle's point
    // is turned into polar form first: x = 0, z = 30 becomes pi/2 and 5.
    const CVector3d p = molvra::test::TrimJawPoint(s.jaws[kLowerArch], std::atan2(z, x), std::hypot(x, z) - 25);
    double d[3];
    vtkInteractorObserver::ComputeWorldToDisplay(renderer, p[0], p[1], p[2], d);
    pixels.emplace_back(static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1])));
  }
  vtkIdType selected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& [x, y] : pixels) {
      // MousePressMove is told only the button, so the position has to be in the interactor
      // beforehand.
      s.interactor->SetEventPosition(x, y);
      s.manager.MousePressMove(MOUSE_RIGHT);
    }
    state.ResumeTiming();
    s.manager.MouseRelease(MOUSE_RIGHT);
    // Read before the cancel below, so the counter shows what the lasso selected and not what the
    // cancel leaves.
    selected = s.block->GetCellsToDelete()->GetNumberOfIds();
    state.PauseTiming();
    s.block->OnCancelButtonDown();
    state.ResumeTiming();
  }
  state.counters["selected_cells"] = static_cast<double>(selected);
}
BENCHMARK(BM_LassoOf30Points)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerOneWholeJawGeodesicPath(benchmark::State& state) {
  Scene& s = TheScene();
  vtkPolyData* mesh = s.Mesh(kLowerArch);
  vtkPointLocator* locator = s.data.GetMouthObject()->GetArchObject(kLowerArch)->GetPointLocator();
  // The ends lie about 2.3 apart (1.6 times the square root of 2), but StopWhenEndReached is off
  // by default, so the search still spreads over all vertices connected to the start.
  const CVector3d a = s.jaws[kLowerArch].bumpCentre + CVector3d(1.6, 0, 0);
  const CVector3d b = s.jaws[kLowerArch].bumpCentre + CVector3d(0, 0, 1.6);
  for (auto _ : state) {
    vtkNew<vtkDijkstraGraphGeodesicPath> path;
    path->SetInputData(mesh);
    path->SetStartVertex(locator->FindClosestPoint(a.Data()));
    path->SetEndVertex(locator->FindClosestPoint(b.Data()));
    path->Update();
    benchmark::DoNotOptimize(path->GetIdList()->GetNumberOfIds());
  }
}
BENCHMARK(BM_PeerOneWholeJawGeodesicPath)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sheet of 304,000 triangles with a 50 x 50 hole: a rim of 200 edges.
vtkSmartPointer<vtkPolyData> HoledSheet() { return molvra::test::MakeGridSheet(390, 100, 150); }
vtkSmartPointer<vtkIdList> SheetRim(vtkPolyData* sheet) {
  auto rim = vtkSmartPointer<vtkIdList>::New();
  // A row has 391 points for 390 squares, so point (100, 100) has id 100 * 391 + 100 = 39200. This
  // holds only while points inside the hole keep their numbers.
  const auto id = [](int i, int j) { return static_cast<vtkIdType>(j * 391 + i); };
  // Each side stops before its far corner, which begins the next side: 4 x 50 gives 200 ids, with
  // no corner twice and the first id not repeated at the end.
  for (int i = 100; i < 150; ++i) rim->InsertNextId(id(i, 100));
  for (int j = 100; j < 150; ++j) rim->InsertNextId(id(150, j));
  for (int i = 150; i > 100; --i) rim->InsertNextId(id(i, 150));
  for (int j = 150; j > 100; --j) rim->InsertNextId(id(100, j));
  (void)sheet;
  return rim;
}

void BM_FillA200EdgeHole(benchmark::State& state) {
  auto sheet = HoledSheet();
  auto rim = SheetRim(sheet);
  bool filled = false;
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    // The fill is handed the mesh itself, so each round gets its own copy and the sheet keeps its
    // hole for the next.
    copy->DeepCopy(sheet);
    state.ResumeTiming();
    filled = CGALFillHole::FillHoles_Fair("", copy, rim, nullptr);
  }
  if (!filled) state.SkipWithError("not filled");
  state.counters["rim"] = static_cast<double>(rim->GetNumberOfIds());
}
BENCHMARK(BM_FillA200EdgeHole)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerCgalTriangulateHoleAlone(benchmark::State& state) {
  using Mesh = CGAL::Surface_mesh<CGAL::Exact_predicates_inexact_constructions_kernel::Point_3>;
  auto sheet = HoledSheet();
  auto rim = SheetRim(sheet);
  Mesh base;
  // Vertices are added in point order, so vertex index i is point id i and the rim's ids can be
  // used directly below.
  for (vtkIdType i = 0; i < sheet->GetNumberOfPoints(); ++i) {
    const double* p = sheet->GetPoint(i);
    base.add_vertex(Mesh::Point(p[0], p[1], p[2]));
  }
  for (vtkIdType c = 0; c < sheet->GetNumberOfCells(); ++c) {
    vtkNew<vtkIdList> ids;
    sheet->GetCellPoints(c, ids);
    base.add_face(Mesh::Vertex_index(ids->GetId(0)), Mesh::Vertex_index(ids->GetId(1)),
                  Mesh::Vertex_index(ids->GetId(2)));
  }
  for (auto _ : state) {
    state.PauseTiming();
    // triangulate_hole adds faces to the mesh it is given, so every round starts from a fresh copy
    // of the open sheet.
    Mesh mesh = base;
    Mesh::Halfedge_index h = mesh.halfedge(Mesh::Vertex_index(rim->GetId(0)), Mesh::Vertex_index(rim->GetId(1)));
    // The hole must be named by a border halfedge. Of a rim edge's two halfedges one has a face
    // and the other is border; the faces' winding decides which of them runs from the first id to
    // the second.
    if (!mesh.is_border(h)) h = mesh.opposite(h);
    state.ResumeTiming();
    std::vector<Mesh::Face_index> faces;
    CGAL::Polygon_mesh_processing::triangulate_hole(mesh, h, std::back_inserter(faces));
    benchmark::DoNotOptimize(faces.size());
  }
}
BENCHMARK(BM_PeerCgalTriangulateHoleAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 recorded edits, each replacing one of the two jaws: the history's meshes
// (each counted once, as entries share the meshes of unchanged jaws), found
// by stepping back through it.
void BM_HistoryMemoryAfter50Edits(benchmark::State& state) {
  Scene& s = TheScene();
  auto other = molvra::test::MakeTrimJaw(1, kJawTriangles).mesh;
  double kilobytes = 0;
  std::size_t meshes = 0;
  for (auto _ : state) {
    s.block->ResetModelInfoToStack();
    // The state before the first edit is pushed too, so 50 edits make 51 pushes and the walk back
    // below runs from step 0 to 50, reading each snapshot before its undo.
    s.block->PushModelInfoToStack();
    for (int edit = 0; edit < 50; ++edit) {
      const ArchType arch = edit % 2 ? kUpperArch : kLowerArch;
      // Edits alternate between the jaws, and each jaw between the shared mesh and its own: edits
      // 0 and 1 set other, 2 and 3 put the generated meshes back, 4 and 5 set other again. So no
      // edit sets the mesh its jaw already has.
      s.data.GetMouthObject()->GetArchObject(arch)->SetArchPolyData(edit % 4 < 2 ? other : s.jaws[arch].mesh);
      s.block->PushModelInfoToStack();
    }
    state.PauseTiming();
    std::set<vtkPolyData*> seen;
    for (int step = 0; step <= 50; ++step) {
      for (ArchType arch : {kUpperArch, kLowerArch}) seen.insert(s.block->GetCurrentSnapshotMesh(arch));
      s.block->UnDo();
    }
    kilobytes = 0;
    // GetActualMemorySize answers in kibibytes, hence the division by 1024 for the counters.
    for (vtkPolyData* mesh : seen) kilobytes += static_cast<double>(mesh->GetActualMemorySize());
    meshes = seen.size();
    s.block->ResetModelInfoToStack();
    state.ResumeTiming();
  }
  state.counters["history_MB"] = kilobytes / 1024.0;
  state.counters["history_meshes"] = static_cast<double>(meshes);
  state.counters["jaw_MB"] = static_cast<double>(s.Mesh(kLowerArch)->GetActualMemorySize()) / 1024.0;
}
BENCHMARK(BM_HistoryMemoryAfter50Edits)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
