// One cut-in attachment subtracted from a 20,000-triangle tooth-sized
// carrier: CBoolean on the local patch; peer, in the same run, CGAL's
// corefine_and_compute_difference of the same pair on the whole carrier.
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>
#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTriangleFilter.h>

#include "korvel/CBoolean.h"

namespace {

using Mesh = CGAL::Surface_mesh<CGAL::Exact_predicates_inexact_constructions_kernel::Point_3>;

// Splits polygons into triangles and merges coincident points. A cube source gives 24 points,
// three at each corner, and merging leaves 8, so neighbouring faces share vertices and the surface
// is closed. The deep copy lets the result outlive the local filters.
vtkSmartPointer<vtkPolyData> Clean(vtkAlgorithm* source) {
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(source->GetOutputPort());
  vtkNew<vtkCleanPolyData> clean;
  clean->SetInputConnection(triangles->GetOutputPort());
  clean->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(clean->GetOutput());
  return out;
}

struct Pair {
  Pair() {
    // A crown-sized ellipsoid, 10 x 8 x 9 mm, of about 20,000 triangles.
    vtkNew<vtkSphereSource> sphere;
    // With both poles closed this gives 2 x 142 x (72 - 2) = 19,880 triangles.
    sphere->SetThetaResolution(142);
    sphere->SetPhiResolution(72);
    vtkNew<vtkTransform> scale;
    scale->Scale(5.0, 4.0, 4.5);
    vtkNew<vtkTransformPolyDataFilter> shaped;
    shaped->SetInputConnection(sphere->GetOutputPort());
    shaped->SetTransform(scale);
    tooth = Clean(shaped);
    // A 3 x 2 x 1.2 mm attachment half sunk into the labial face.
    vtkNew<vtkCubeSource> cube;
    cube->SetBounds(-1.5, 1.5, 3.6, 4.8, -1.0, 1.0);
    part = Clean(cube);
  }
  vtkSmartPointer<vtkPolyData> tooth, part;
};

Pair& Case() {
  // Built on the first call and shared by both benches, so neither may change the meshes.
  static Pair p;
  return p;
}

// Points are added in order, so v[i] is point i and the cell ids index it directly. The first
// three ids of a cell are read, so the input must be triangles, as Clean delivers.
void ToMesh(vtkPolyData* p, Mesh& m) {
  std::vector<Mesh::Vertex_index> v;
  for (vtkIdType i = 0; i < p->GetNumberOfPoints(); ++i) {
    double x[3];
    p->GetPoint(i, x);
    v.push_back(m.add_vertex({x[0], x[1], x[2]}));
  }
  // The cell array keeps its own read position, so it is rewound before the walk.
  p->GetPolys()->InitTraversal();
  vtkIdType n;
  const vtkIdType* ids;
  while (p->GetPolys()->GetNextCell(n, ids)) m.add_face(v[ids[0]], v[ids[1]], v[ids[2]]);
}

void BM_CutAttachmentLocalPatch(benchmark::State& state) {
  Pair& c = Case();
  bool used = false;
  for (auto _ : state) {
    // A new object per iteration keeps results of an earlier cut from being reused.
    CBoolean boolean;
    boolean.SetInputData(c.tooth, c.part);
    benchmark::DoNotOptimize(boolean.Update());
    used = boolean.GetUsedWholeCarrier();
  }
  state.counters["triangles"] = static_cast<double>(c.tooth->GetNumberOfPolys());
  state.counters["whole_carrier"] = used ? 1 : 0;
}
BENCHMARK(BM_CutAttachmentLocalPatch)->Unit(benchmark::kMillisecond);

void BM_CutAttachmentWholeCorefinement(benchmark::State& state) {
  Pair& c = Case();
  Mesh tooth, part;
  ToMesh(c.tooth, tooth);
  ToMesh(c.part, part);
  for (auto _ : state) {
    // Corefinement changes its input meshes, so each iteration works on copies. The copying counts
    // in the measured time, while the conversion from VTK above does not.
    Mesh a = tooth, b = part, out;
    benchmark::DoNotOptimize(CGAL::Polygon_mesh_processing::corefine_and_compute_difference(a, b, out));
  }
}
BENCHMARK(BM_CutAttachmentWholeCorefinement)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
