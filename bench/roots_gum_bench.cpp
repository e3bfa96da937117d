// Roots and gums: the confirmation of 16 roots (one thread each), one preview
// generation (a drag step), one gum regeneration; each beside a peer doing
// comparable work with a library's own tool.
#include <thread>
#include <vector>

#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>
#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPolyData.h>
#include <vtkRuledSurfaceFilter.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "korvel/CVirtualRoot.h"
#include "korvel/GingivaSimulation.h"
#include "tests/support/SyntheticCutCrowns.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

// Jaw 1 is visited first, so with 14 teeth a jaw the list holds its 14 crowns followed by two from
// jaw 0, and crowns.front() is a crown of jaw 1. The jaws are declared ahead of the constructor
// body that cuts crowns from them, so they are complete by then.
struct Fixture {
  molvra::test::SyntheticJaw jaws[2] = {molvra::test::MakeSyntheticJaw(20000, 0),
                                        molvra::test::MakeSyntheticJaw(20000, 1)};
  std::vector<molvra::test::CutCrown> crowns;  // 16: a whole jaw and two more
  Fixture() {
    for (int arch : {1, 0})
      for (const auto& [id, tooth] : jaws[arch].teeth)
        if (crowns.size() < 16)
          crowns.push_back(molvra::test::CutCrownFromJaw(jaws[arch], id, molvra::test::CrownBorder::kStaircase));
  }
};
// Built on the first call and shared from then on. Each benchmark fetches it ahead of its timed
// loop, so making the jaws and cutting the crowns stays out of the measured time. It is const
// because later benchmarks read the same meshes.
const Fixture& TheFixture() {
  static const Fixture fixture;
  return fixture;
}

// Builds one root from scratch with a generator of its own, which lets several threads call it at
// once on different crowns. The returned smart pointer holds a reference to the mesh, so the
// result outlives the local generator.
vtkSmartPointer<vtkPolyData> Root(const molvra::test::CutCrown& c, bool confirmed) {
  CVirtualRoot root;
  root.SetInputData(c.crown);
  root.SetBoundaryLine(c.border);
  root.SetDirection(c.rootDirection, c.axis2);
  root.SetRootLength(2.0);
  root.SetRootScale(0.7, 0.7);
  // A preview leaves tooth number and smoothing at the generator's defaults; a confirmed root sets
  // both. Every crown gets the number 3, whichever tooth it was cut from.
  if (confirmed) {
    root.SetToothID(3);
    root.SetIsSmooth(true);
  }
  root.Update();
  return root.GetOutputData();
}

Mesh ToCgal(vtkPolyData* poly) {
  Mesh mesh;
  std::vector<Mesh::Vertex_index> v;
  for (vtkIdType i = 0; i < poly->GetNumberOfPoints(); ++i) {
    double x[3];
    poly->GetPoint(i, x);
    // Vertices are added in point order, so v[i] is the CGAL vertex of VTK point i and the cell
    // ids below can index v directly.
    v.push_back(mesh.add_vertex(Kernel::Point_3(x[0], x[1], x[2])));
  }
  auto it = vtk::TakeSmartPointer(poly->GetPolys()->NewIterator());
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    // Cells other than triangles are left out. Neighbouring faces join through shared point ids,
    // not equal coordinates, and the border test in FairHole relies on that.
    if (n == 3) mesh.add_face(v[ids[0]], v[ids[1]], v[ids[2]]);
  }
  return mesh;
}

// The peer of a root: CGAL closing the crown's rim by a refined, faired patch.
void FairHole(vtkPolyData* crown) {
  Mesh mesh = ToCgal(crown);
  for (auto h : mesh.halfedges())
    if (mesh.is_border(h)) {
      std::vector<Mesh::Face_index> faces;
      std::vector<Mesh::Vertex_index> vertices;
      CGAL::Polygon_mesh_processing::triangulate_refine_and_fair_hole(mesh, h, std::back_inserter(faces),
                                                                      std::back_inserter(vertices));
      // One border halfedge is enough to fill its whole rim, and the fill adds faces to the mesh
      // being iterated, so the loop must end here. Other rims stay open.
      break;
    }
  benchmark::DoNotOptimize(mesh.number_of_faces());
}

void BM_ConfirmSixteenRoots(benchmark::State& state) {
  const auto& crowns = TheFixture().crowns;
  for (auto _ : state) {
    std::vector<vtkSmartPointer<vtkPolyData>> out(crowns.size());
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of out, which has its full size beforehand, so no lock
    // is needed. The index is captured by value because the loop goes on changing it.
    for (std::size_t i = 0; i < crowns.size(); ++i) threads.emplace_back([&, i] { out[i] = Root(crowns[i], true); });
    for (auto& t : threads) t.join();
    benchmark::DoNotOptimize(out.back()->GetNumberOfPoints());
  }
}
// Wall time is reported because the work runs in other threads, which the main thread's CPU time
// would miss. It includes starting the threads and waiting for the slowest.
BENCHMARK(BM_ConfirmSixteenRoots)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerFairSixteenHolesSerially(benchmark::State& state) {
  const auto& crowns = TheFixture().crowns;
  for (auto _ : state)
    for (const auto& c : crowns) FairHole(c.crown);
}
BENCHMARK(BM_PeerFairSixteenHolesSerially)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewRootDragStep(benchmark::State& state) {
  const auto& crown = TheFixture().crowns.front();
  for (auto _ : state) benchmark::DoNotOptimize(Root(crown, false)->GetNumberOfPoints());
}
BENCHMARK(BM_PreviewRootDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerFairOneHole(benchmark::State& state) {
  const auto& crown = TheFixture().crowns.front();
  for (auto _ : state) FairHole(crown.crown);
}
BENCHMARK(BM_PeerFairOneHole)->Unit(benchmark::kMillisecond)->UseRealTime();

GumCreationEnvironment EnvironmentOf(const molvra::test::SyntheticJaw& jaw) {
  GumCreationEnvironment env;
  for (const auto& [id, tooth] : jaw.teeth) {
    env.m_ToothIDs.push_back(id);
    // A new vtkTransform is the identity, so each tooth stays where the jaw generator put it.
    env.m_ToothTransform[id] = vtkSmartPointer<vtkTransform>::New();
    env.m_ToothPolyData[id] = tooth.solid;
    env.m_GumCreationPolyData[id] = tooth.boundary;
    env.m_Origin[id] = tooth.origin;
    env.m_Axis1[id] = tooth.axis1;
    env.m_Axis2[id] = tooth.axis2;
    env.m_Axis3[id] = tooth.axis3;
  }
  return env;
}

// The synthetic jaws have 14 teeth each (no third molars).
void BM_GumRegeneration(benchmark::State& state) {
  GumCreationEnvironment env = EnvironmentOf(TheFixture().jaws[1]);
  for (auto _ : state) {
    // A new simulation each round keeps state from one run out of the next; the environment is
    // filled once, outside the timed loop, and must outlive the simulation that is given its
    // address.
    GingivaSimulation sim(1);
    sim.SetGumCreationEnvironment(&env);
    benchmark::DoNotOptimize(sim.Run());
  }
}
BENCHMARK(BM_GumRegeneration)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: VTK's ruled surface from each tooth's border to a copy of it 10 mm lower.
void BM_PeerRuledSurfaceToPlaneBelow(benchmark::State& state) {
  const auto& jaw = TheFixture().jaws[1];
  for (auto _ : state) {
    auto append = vtkSmartPointer<vtkAppendPolyData>::New();
    for (const auto& [id, tooth] : jaw.teeth) {
      auto lines = vtkSmartPointer<vtkPolyData>::New();
      auto points = vtkSmartPointer<vtkPoints>::New();
      auto cells = vtkSmartPointer<vtkCellArray>::New();
      const vtkIdType n = tooth.boundary->GetNumberOfPoints();
      for (int row = 0; row < 2; ++row) {
        cells->InsertNextCell(n + 1);
        // The loop runs to n inclusive and wraps, so the border closes on itself: with n = 40 it
        // inserts 41 points, the last a copy of point 0. That matches the n + 1 announced to
        // InsertNextCell. Row 0 is the border, row 1 its lowered copy.
        for (vtkIdType i = 0; i <= n; ++i) {
          double x[3];
          tooth.boundary->GetPoint(i % n, x);
          x[2] -= row * 10.0;
          cells->InsertCellPoint(points->InsertNextPoint(x));
        }
      }
      lines->SetPoints(points);
      lines->SetLines(cells);
      auto ruled = vtkSmartPointer<vtkRuledSurfaceFilter>::New();
      ruled->SetInputData(lines);
      ruled->SetResolution(1, 1);
      ruled->SetRuledModeToResample();
      ruled->Update();
      append->AddInputData(ruled->GetOutput());
    }
    append->Update();
    benchmark::DoNotOptimize(append->GetOutput()->GetNumberOfPoints());
  }
}
BENCHMARK(BM_PeerRuledSurfaceToPlaneBelow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
