// Segmentation of a fused jaw of about 300,000 triangles and 16 crowns: the
// boundary lines, the cut, the patches, and the peers they are held against.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include <map>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>
#include <vtkIdList.h>
#include <vtkCellLocator.h>
#include <vtkCurvatures.h>
#include <vtkDijkstraGraphGeodesicPath.h>
#include <vtkNew.h>
#include <vtkPointLocator.h>

#include <vtkActor.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "korvel/CCrownBoundaryLine.h"
#include "prepare/SeedObject.h"
#include "korvel/CSegmentArchPolyData.h"
#include "prepare/SplitTeethFB.h"
#include "tests/support/FusedJaw.h"

namespace {

// Times the stages of tooth segmentation on one generated jaw that is built once and shared by the
// benchmarks. Seeds give boundary lines, lines thinned to control points give the cut, and the cut
// gives cell labels. Some benchmarks call the geometry classes directly, while the drag and seed
// benchmarks go through the segmentation block and its operate steps. Seeds, lines and teeth are
// parallel lists: index i means the same tooth in all three. Setup is done before each timing
// loop, so that the loop holds the measured work.
struct Jaw {
  molvra::test::FusedJaw jaw;
  std::vector<CVector3d> seeds;
  std::vector<std::vector<CVector3d>> lines;
};

// Builds the jaw on the first call and returns the same object afterwards. The first call
// therefore has to stay outside a timing loop, as it also runs the whole boundary line search to
// get the control points for the cut.
const Jaw& TheJaw() {
  static const Jaw j = [] {
    Jaw out;
    molvra::test::FusedJawOptions o;
    o.triangles = 300000;
    o.thirdMolars = true;
    out.jaw = molvra::test::MakeFusedJaw(o);
    for (const auto& t : out.jaw.teeth) out.seeds.push_back(t.seed);
    CCrownBoundaryLine boundary;
    boundary.SetArchPolyData(out.jaw.mesh);
    boundary.SetSeedPoints(out.seeds, out.jaw.references);
    boundary.Update();
    for (std::size_t i = 0; i < out.seeds.size(); ++i) {
      vtkPoints* line = boundary.GetToothBoundaryPoints(static_cast<int>(i));
      std::vector<CVector3d> controls;
      // Takes 30 control points evenly by index along the line. With 100 points the indices are 0,
      // 3, 6, 10 and so on up to 29 * 100 / 30 = 96, so the last one stays inside the line. A line
      // of fewer than 30 points gives repeated controls.
      for (int k = 0; k < 30; ++k) controls.emplace_back(line->GetPoint(k * line->GetNumberOfPoints() / 30));
      out.lines.push_back(controls);
    }
    return out;
  }();
  return j;
}

void BM_CuttingLines16Seeds(benchmark::State& state) {
  const Jaw& j = TheJaw();
  for (auto _ : state) {
    // A new object in each iteration, so no result of the previous one can be reused; its set-up
    // is part of the time.
    CCrownBoundaryLine boundary;
    boundary.SetArchPolyData(j.jaw.mesh);
    boundary.SetSeedPoints(j.seeds, j.jaw.references);
    benchmark::DoNotOptimize(boundary.Update());
  }
  state.counters["triangles"] = static_cast<double>(j.jaw.mesh->GetNumberOfCells());
}
BENCHMARK(BM_CuttingLines16Seeds)->Unit(benchmark::kMillisecond);

// Peer of the lines: mean curvature over the same jaw.
void BM_PeerMeanCurvature(benchmark::State& state) {
  const Jaw& j = TheJaw();
  for (auto _ : state) {
    // The filter is made anew each time because a VTK filter whose input and settings are
    // unchanged does not execute again on Update().
    vtkNew<vtkCurvatures> curvatures;
    curvatures->SetInputData(j.jaw.mesh);
    curvatures->SetCurvatureTypeToMean();
    curvatures->Update();
  }
}
BENCHMARK(BM_PeerMeanCurvature)->Unit(benchmark::kMillisecond);

void BM_SegmentationRun16Seeds(benchmark::State& state) {
  const Jaw& j = TheJaw();
  for (auto _ : state) {
    // No run cache is set here, which makes this the fresh run that the re-cut is compared with.
    CSegmentArchPolyData segmenter;
    segmenter.SetInputData(j.jaw.mesh);
    for (std::size_t i = 0; i < j.seeds.size(); ++i) {
      segmenter.AddCuttingLine(static_cast<int>(i), j.lines[i], j.seeds[i]);
      segmenter.SetToothId(static_cast<int>(i), j.jaw.teeth[i].id);
    }
    // The four steps run in this order, and the chain stops at the first one that returns false.
    benchmark::DoNotOptimize(segmenter.DividedTwoParts() && segmenter.DividedTeethAndGingiva() &&
                             segmenter.FillAdjacencyHole() && segmenter.SmoothTeehtBoundary());
  }
}
BENCHMARK(BM_SegmentationRun16Seeds)->Unit(benchmark::kMillisecond);

// Peer of the run's crowns: CGAL's connected components of the same jaw, the
// snapped paths' edges constrained. Each crown must be the component of its
// cells; "differing cells" counts the cells where they disagree.
void BM_PeerConnectedComponents(benchmark::State& state) {
  using Mesh = CGAL::Surface_mesh<CGAL::Exact_predicates_inexact_constructions_kernel::Point_3>;
  namespace PMP = CGAL::Polygon_mesh_processing;
  const Jaw& j = TheJaw();
  // The segmenter runs once, untimed, and only as far as the crown division: the comparison needs
  // its labels and snapped paths, not the hole filling or the smoothing.
  CSegmentArchPolyData segmenter;
  segmenter.SetInputData(j.jaw.mesh);
  for (std::size_t i = 0; i < j.seeds.size(); ++i) {
    segmenter.AddCuttingLine(static_cast<int>(i), j.lines[i], j.seeds[i]);
    segmenter.SetToothId(static_cast<int>(i), j.jaw.teeth[i].id);
  }
  if (!segmenter.DividedTwoParts() || !segmenter.DividedTeethAndGingiva()) {
    state.SkipWithError("the run failed");
    return;
  }
  Mesh mesh;
  vtkPolyData* jaw = j.jaw.mesh;
  // Vertices are added in point order to an empty mesh, so vertex p is point p. The path's point
  // ids are used as vertex indices below and rely on this.
  for (vtkIdType p = 0; p < jaw->GetNumberOfPoints(); ++p) {
    double x[3];
    jaw->GetPoint(p, x);
    mesh.add_vertex(Mesh::Point(x[0], x[1], x[2]));
  }
  auto ids = vtkSmartPointer<vtkIdList>::New();
  for (vtkIdType c = 0; c < jaw->GetNumberOfCells(); ++c) {
    jaw->GetCellPoints(c, ids);
    // Face c is cell c, or the comparison below means nothing.
    if (mesh.add_face(Mesh::Vertex_index(static_cast<Mesh::size_type>(ids->GetId(0))),
                      Mesh::Vertex_index(static_cast<Mesh::size_type>(ids->GetId(1))),
                      Mesh::Vertex_index(static_cast<Mesh::size_type>(ids->GetId(2)))) == Mesh::null_face()) {
      state.SkipWithError("the jaw is no manifold");
      return;
    }
  }
  // Edges start unconstrained; only those on a cutting path are set. Faces on the two sides of a
  // constrained edge are not joined through it, so a closed path separates a crown from the rest.
  auto constrained = mesh.add_property_map<Mesh::Edge_index, bool>("e:constrained", false).first;
  for (std::size_t i = 0; i < j.seeds.size(); ++i) {
    const std::vector<int> path = segmenter.GetCuttingPath(static_cast<int>(i));
    // The modulo closes the loop: with 5 path points, k = 4 pairs point 4 with point 0.
    for (std::size_t k = 0; k < path.size(); ++k) {
      const Mesh::Halfedge_index h =
          mesh.halfedge(Mesh::Vertex_index(static_cast<Mesh::size_type>(path[k])),
                        Mesh::Vertex_index(static_cast<Mesh::size_type>(path[(k + 1) % path.size()])));
      // Two successive path points that share no edge give a null halfedge, which has no edge to
      // mark and is passed over.
      if (h != Mesh::null_halfedge()) constrained[mesh.edge(h)] = true;
    }
  }
  // Each iteration writes its component numbers into this map, and the comparison after the loop
  // reads what the last one left.
  auto component = mesh.add_property_map<Mesh::Face_index, std::size_t>("f:component", 0).first;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        PMP::connected_components(mesh, component, PMP::parameters::edge_is_constrained_map(constrained)));
  // The component of each crown: the one most of its cells lie in.
  const std::vector<int>& labels = segmenter.GetCellLabels();
  // Counts cells by crown label, then by component. Label 0 is left out, as it stands for no
  // crown.
  std::map<int, std::map<std::size_t, int>> votes;
  for (std::size_t c = 0; c < labels.size(); ++c)
    if (labels[c]) ++votes[labels[c]][component[Mesh::Face_index(static_cast<Mesh::size_type>(c))]];
  // Maps a winning component back to its label: if label 3 has 900 cells in component 7 and 4 in
  // component 1, the entry is 7 -> 3. Should two labels win the same component, the higher one
  // stays, since the labels are visited in ascending order.
  std::map<std::size_t, int> crownOf;
  for (const auto& [label, counts] : votes)
    crownOf[std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
              return a.second < b.second;
            })->first] = label;
  double differing = 0;
  for (std::size_t c = 0; c < labels.size(); ++c) {
    // A component that no crown won is expected to carry label 0. In the example above, the 4
    // cells of label 3 in component 1 each add one, unless another crown won component 1 under its
    // own label, when they differ as well.
    const auto found = crownOf.find(component[Mesh::Face_index(static_cast<Mesh::size_type>(c))]);
    differing += (found == crownOf.end() ? 0 : found->second) != labels[c];
  }
  state.counters["differing cells"] = differing;
  // Counts the components matched to a crown, not all the components of the mesh.
  state.counters["components"] = static_cast<double>(crownOf.size());
}
BENCHMARK(BM_PeerConnectedComponents)->Unit(benchmark::kMillisecond);

// A run after one dragged sphere on what the run before kept; its peer is
// the fresh run above.
void BM_ReCutAfterOneDrag(benchmark::State& state) {
  const Jaw& j = TheJaw();
  // The cache is held outside the runs because each run makes and drops its own segmenter; it is
  // the only thing handed from one run to the next.
  auto cache = std::make_shared<CSegmentArchPolyData::RunCache>();
  std::vector<std::vector<CVector3d>> lines = j.lines;
  auto run = [&] {
    CSegmentArchPolyData segmenter;
    segmenter.SetInputData(j.jaw.mesh);
    segmenter.SetRunCache(cache);
    for (std::size_t i = 0; i < j.seeds.size(); ++i) {
      segmenter.AddCuttingLine(static_cast<int>(i), lines[i], j.seeds[i]);
      segmenter.SetToothId(static_cast<int>(i), j.jaw.teeth[i].id);
    }
    return segmenter.DividedTwoParts() && segmenter.DividedTeethAndGingiva() && segmenter.FillAdjacencyHole() &&
           segmenter.SmoothTeehtBoundary();
  };
  // An untimed run with the unmoved lines comes first, so that even the first timed run has a
  // predecessor to build on.
  run();
  int k = 0;
  for (auto _ : state) {
    // Each run's line 5 differs from the run before.
    lines[5][10] = j.lines[5][10] + CVector3d(0.3 * (++k % 2), 0, 0);
    benchmark::DoNotOptimize(run());
  }
}
BENCHMARK(BM_ReCutAfterOneDrag)->Unit(benchmark::kMillisecond);

// Local patches, one thread per seed against one after another.
void BM_ClipTeethPd(benchmark::State& state) {
  const Jaw& j = TheJaw();
  vtkSmartPointer<vtkPolyData> mesh = j.jaw.mesh;
  // Cells, links and the locator are built before any thread starts. VTK builds such structures on
  // demand, and the threads share this mesh and locator, so a first build inside them would be a
  // data race.
  mesh->BuildCells();
  mesh->BuildLinks();
  auto locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(mesh);
  locator->BuildLocator();
  const bool threaded = state.range(0) != 0;
  for (auto _ : state) {
    std::vector<vtkSmartPointer<vtkPolyData>> patches;
    // Every seed gets its own output object up front, so the threads never write to the same
    // patch.
    for (std::size_t i = 0; i < j.seeds.size(); ++i) patches.push_back(vtkSmartPointer<vtkPolyData>::New());
    if (threaded) {
      std::vector<std::thread> threads;
      for (std::size_t i = 0; i < j.seeds.size(); ++i)
        threads.emplace_back(SplitTeethFB::ClipSingleToothPd, mesh, locator, j.seeds[i], patches[i]);
      // All threads must be joined before the vector goes: destroying a joinable std::thread ends
      // the program.
      for (auto& t : threads) t.join();
    } else {
      for (std::size_t i = 0; i < j.seeds.size(); ++i)
        SplitTeethFB::ClipSingleToothPd(mesh, locator, j.seeds[i], patches[i]);
    }
  }
}
BENCHMARK(BM_ClipTeethPd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Peer of one drag step: one geodesic path across a seed's patch.
void BM_PeerDijkstraAcrossAPatch(benchmark::State& state) {
  const Jaw& j = TheJaw();
  auto locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(j.jaw.mesh);
  locator->BuildLocator();
  auto patch = vtkSmartPointer<vtkPolyData>::New();
  SplitTeethFB::ClipSingleToothPd(j.jaw.mesh, locator, j.seeds[5], patch);
  // The locator is built on the patch, not the jaw, because the path filter needs point ids of the
  // patch.
  vtkNew<vtkPointLocator> points;
  points->SetDataSet(patch);
  points->BuildLocator();
  const vtkIdType a = points->FindClosestPoint(j.lines[5][0].Data());
  // Control 15 of 30 lies half the line's points away from control 0, so the path has to cross the
  // patch.
  const vtkIdType b = points->FindClosestPoint(j.lines[5][15].Data());
  for (auto _ : state) {
    vtkNew<vtkDijkstraGraphGeodesicPath> path;
    path->SetInputData(patch);
    path->SetStartVertex(a);
    path->SetEndVertex(b);
    path->Update();
  }
  state.counters["patch"] = static_cast<double>(patch->GetNumberOfCells());
}
BENCHMARK(BM_PeerDijkstraAcrossAPatch)->Unit(benchmark::kMillisecond);

// The segmentation block, open on the jaw's lower scan at the seed step.
SplitTeethFB* OpenOnTheLowerJaw(FunctionBlockManager& manager, RenderWindowManager& windows, MolvraData& data,
                                const Jaw& j) {
  // The block is registered, and the manager has its windows and data and the arch its mesh,
  // before the block is opened. Callers use the returned pointer without deleting it.
  auto* block = new SplitTeethFB;
  manager.RegisterGenerator(block);
  manager.SetRenderWindowManager(&windows);
  manager.SetMolvraData(&data);
  ArchObject* arch = data.GetMouthObject()->GetArchObject(kLowerArch);
  arch->SetArchPolyData(j.jaw.mesh);
  arch->SetArchExist(true);
  data.SetVisbleArch(kLowerArch);
  manager.OpenFunctionBlcok(FB_SPLIT_TEETH);
  block->SetSplitLower();
  manager.SetOperateStep(9);
  return block;
}

// One drag step of a sphere with range 2 on its seed's patch; with 1 it
// renders the jaw as it goes (needs a display), with 0 there is no window.
void BM_DragStep(benchmark::State& state) {
  const Jaw& j = TheJaw();
  vtkNew<vtkRenderWindow> window;
  window->SetSize(400, 300);
  vtkNew<vtkRenderWindowInteractor> interactor;
  interactor->SetRenderWindow(window);
  RenderWindowManager windows;
  if (state.range(0) != 0) windows.Init(window);
  MolvraData data;
  // Declared after the windows and the data whose addresses it is given, so it is destroyed before
  // them.
  FunctionBlockManager manager;
  SplitTeethFB* block = OpenOnTheLowerJaw(manager, windows, data, j);
  for (std::size_t i = 0; i < j.seeds.size(); ++i)
    block->AddToothSeedPoint(kLowerArch, j.jaw.teeth[i].id, j.seeds[i][0], j.seeds[i][1], j.seeds[i][2]);
  block->OnFinishPickSeedPoint(kLowerArch);
  manager.SetOperateStep(11);
  // Going forward at step 11 makes the cutting lines, whose control spheres are read right after.
  block->OnGoForward();
  CuttingLineInfo& line = block->GetCuttingLines(kLowerArch)[5];
  block->SetDragInfectRange(2);
  // Both places are read before the loop, since dragging moves the sphere. The steps then
  // alternate between the neighbour's place (k = 1) and its own (k = 2), so that each one is a
  // real move.
  const CVector3d start(line.controlSpheres[10]->GetPosition());
  const CVector3d other(line.controlSpheres[11]->GetPosition());
  int k = 0;
  for (auto _ : state) {
    block->SelectBoundarySphere(line.controlSpheres[10]);
    block->UpdataBoundarySpherePos(++k % 2 ? other : start);
  }
}
BENCHMARK(BM_DragStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A seed moved by the user's way (edit the seeds, delete it, place it again
// 0.3 mm off), then the cutting lines and the teeth made again; the block
// has made both once before. Counters: the lines' and the teeth's share.
void BM_SeedMoved(benchmark::State& state) {
  const Jaw& j = TheJaw();
  RenderWindowManager windows;
  MolvraData data;
  FunctionBlockManager manager;
  SplitTeethFB* block = OpenOnTheLowerJaw(manager, windows, data, j);
  // In tooth order, as the detection gives the seeds: a seed placed again
  // goes back where it was, and the reference points stay.
  std::vector<std::size_t> order(j.seeds.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices rather than teeth, which keeps each id paired with its seed.
  std::sort(order.begin(), order.end(),
            [&j](std::size_t a, std::size_t b) { return j.jaw.teeth[a].id < j.jaw.teeth[b].id; });
  for (std::size_t i : order)
    block->AddToothSeedPoint(kLowerArch, j.jaw.teeth[i].id, j.seeds[i][0], j.seeds[i][1], j.seeds[i][2]);
  block->OnFinishPickSeedPoint(kLowerArch);
  // Step 11 makes the lines and step 12 the teeth from them; only the result of the second is
  // returned.
  auto forward = [&] {
    manager.SetOperateStep(11);
    block->OnGoForward();
    manager.SetOperateStep(12);
    return block->OnGoForward();
  };
  if (!forward()) return state.SkipWithError("the first run failed");
  // The moved place: the jaw point nearest 0.3 mm beside the seed.
  ArchObject* arch = data.GetMouthObject()->GetArchObject(kLowerArch);
  // Seed 5 counts in the tooth order used above, so it need not be j.seeds[5]. Its place is read
  // before the loop deletes the seed.
  const CVector3d start = data.GetSeedObject(kLowerArch)->GetSeed(5).seedPoint;
  const CVector3d moved(arch->GetArchPolyData()->GetPoint(
      arch->GetPointLocator()->FindClosestPoint((start + CVector3d(0.3, 0, 0)).Data())));
  using Clock = std::chrono::steady_clock;
  double linesMs = 0, teethMs = 0;
  int k = 0;
  for (auto _ : state) {
    const CVector3d& to = ++k % 2 ? moved : start;
    const Clock::time_point t0 = Clock::now();
    block->EditSeed();
    block->DeleteSeed(kLowerArch, 5);
    block->InsertToothSeedPoint(kLowerArch, to[0], to[1], to[2]);
    block->OnFinishPickSeedPoint(kLowerArch);
    manager.SetOperateStep(11);
    block->OnGoForward();
    // The lines' share ends here, so it includes editing, deleting and placing the seed.
    const Clock::time_point t1 = Clock::now();
    manager.SetOperateStep(12);
    if (!block->OnGoForward()) return state.SkipWithError("a run failed");
    linesMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    teethMs += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
  }
  // The sums cover all iterations; dividing gives the mean per iteration.
  state.counters["lines_ms"] = linesMs / static_cast<double>(state.iterations());
  state.counters["teeth_ms"] = teethMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SeedMoved)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
