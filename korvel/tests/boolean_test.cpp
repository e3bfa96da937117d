// Cutting a part into a carrier on a local patch: the result is a closed,
// manifold surface without self-intersections whose volume is the carrier's
// less the overlap, on analytic pairs whose overlap is known.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkCubeSource.h>
#include <vtkMassProperties.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>
#include <vtkTriangleFilter.h>

#include "korvel/CBoolean.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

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

// A box subdivided into a grid of n x n squares per side (two triangles each),
// so that a patch is a small part of it.
vtkSmartPointer<vtkPolyData> GridBox(double size, int n) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  std::map<std::array<long, 3>, vtkIdType> index;
  auto id = [&](long i, long j, long k) {
    const auto slot = index.emplace(std::array<long, 3>{i, j, k}, points->GetNumberOfPoints());
    if (slot.second) points->InsertNextPoint(size * i / n, size * j / n, size * k / n);
    return slot.first->second;
  };
  // Each side: a fixed axis at 0 or n, outward orientation.
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side)
      for (long u = 0; u < n; ++u)
        for (long v = 0; v < n; ++v) {
          auto at = [&](long a, long b) {
            std::array<long, 3> c{};
            c[axis] = side * n;
            c[(axis + 1) % 3] = a;
            c[(axis + 2) % 3] = b;
            return id(c[0], c[1], c[2]);
          };
          vtkIdType q[4] = {at(u, v), at(u + 1, v), at(u + 1, v + 1), at(u, v + 1)};
          if (side == 0) std::swap(q[1], q[3]);
          const vtkIdType t1[3] = {q[0], q[1], q[2]}, t2[3] = {q[0], q[2], q[3]};
          polys->InsertNextCell(3, t1);
          polys->InsertNextCell(3, t2);
        }
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->SetPoints(points);
  out->SetPolys(polys);
  return out;
}

vtkSmartPointer<vtkPolyData> Sphere(double r, const double centre[3], int resolution) {
  vtkNew<vtkSphereSource> s;
  s->SetRadius(r);
  s->SetCenter(centre[0], centre[1], centre[2]);
  s->SetThetaResolution(resolution);
  s->SetPhiResolution(resolution);
  return Clean(s);
}

double Volume(vtkPolyData* mesh) {
  vtkNew<vtkMassProperties> mass;
  mass->SetInputData(mesh);
  mass->Update();
  return mass->GetVolume();
}

// Closed, manifold and free of self-intersections, by CGAL on its own.
void ExpectSound(vtkPolyData* mesh) {
  Mesh m;
  std::vector<Mesh::Vertex_index> v;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    v.push_back(m.add_vertex({p[0], p[1], p[2]}));
  }
  mesh->GetPolys()->InitTraversal();
  vtkIdType n;
  const vtkIdType* ids;
  while (mesh->GetPolys()->GetNextCell(n, ids)) {
    ASSERT_EQ(n, 3);
    ASSERT_NE(m.add_face(v[ids[0]], v[ids[1]], v[ids[2]]), Mesh::null_face()) << "non-manifold";
  }
  EXPECT_TRUE(CGAL::is_closed(m));
  EXPECT_FALSE(PMP::does_self_intersect(m));
  EXPECT_GT(PMP::volume(m), 0.0);  // outward
}

// Box [0, 20]^3 and a sphere of radius 5 whose centre stands 1 above the top
// face: the box loses a cap of height 4.
TEST(BooleanTest, ABoxLessASphereLosesExactlyTheCap) {
  const double r = 5.0, h = 4.0;
  const double centre[3] = {10.3, 9.7, 20.0 + r - h};
  vtkSmartPointer<vtkPolyData> box = GridBox(20.0, 40);
  vtkSmartPointer<vtkPolyData> sphere = Sphere(r, centre, 64);
  CBoolean boolean;
  boolean.SetInputData(box, sphere);
  boolean.SetBooleanType(CBoolean::kDifference);
  ASSERT_TRUE(boolean.Update());
  EXPECT_FALSE(boolean.GetUsedWholeCarrier());
  vtkSmartPointer<vtkPolyData> out = boolean.GetOutputData();
  ExpectSound(out);
  // The sphere mesh is a little smaller than the sphere: scale the cap alike.
  const double meshShare = Volume(sphere) / (4.0 / 3.0 * M_PI * r * r * r);
  const double cap = M_PI * h * h * (3 * r - h) / 3.0 * meshShare;
  EXPECT_NEAR(Volume(box) - Volume(out), cap, 0.01 * cap);
}

// The carrier is a sphere, the part a box reaching into it: the reference
// overlap is CGAL's own intersection of the whole pair.
TEST(BooleanTest, ASphereLessABoxMatchesTheWholeIntersection) {
  const double centre[3] = {0, 0, 0};
  vtkSmartPointer<vtkPolyData> sphere = Sphere(10.0, centre, 96);
  vtkNew<vtkCubeSource> cube;
  cube->SetBounds(6.1, 13.1, -2.3, 2.9, -1.7, 3.1);
  vtkSmartPointer<vtkPolyData> box = Clean(cube);
  CBoolean boolean;
  boolean.SetInputData(sphere, box);
  ASSERT_TRUE(boolean.Update());
  ExpectSound(boolean.GetOutputData());
  // A patch: far fewer faces touched than the sphere has.
  EXPECT_FALSE(boolean.GetUsedWholeCarrier());

  Mesh a, b, both;
  auto toMesh = [](vtkPolyData* p, Mesh& m) {
    std::vector<Mesh::Vertex_index> v;
    for (vtkIdType i = 0; i < p->GetNumberOfPoints(); ++i) {
      double x[3];
      p->GetPoint(i, x);
      v.push_back(m.add_vertex({x[0], x[1], x[2]}));
    }
    p->GetPolys()->InitTraversal();
    vtkIdType n;
    const vtkIdType* ids;
    while (p->GetPolys()->GetNextCell(n, ids)) m.add_face(v[ids[0]], v[ids[1]], v[ids[2]]);
  };
  toMesh(sphere, a);
  toMesh(box, b);
  ASSERT_TRUE(PMP::corefine_and_compute_intersection(a, b, both));
  const double overlap = PMP::volume(both);
  ASSERT_GT(overlap, 1.0);
  EXPECT_NEAR(Volume(sphere) - Volume(boolean.GetOutputData()), overlap, 0.01 * overlap);
}

TEST(BooleanTest, OpenMissingOrOtherInputsFail) {
  const double centre[3] = {0, 0, 0};
  vtkSmartPointer<vtkPolyData> sphere = Sphere(5.0, centre, 24);
  vtkSmartPointer<vtkPolyData> open = vtkSmartPointer<vtkPolyData>::New();
  open->DeepCopy(sphere);
  open->GetPolys()->Initialize();
  // The sphere without its last triangle.
  {
    vtkNew<vtkCellArray> polys;
    sphere->GetPolys()->InitTraversal();
    vtkIdType n;
    const vtkIdType* ids;
    for (vtkIdType k = 0; sphere->GetPolys()->GetNextCell(n, ids); ++k)
      if (k + 1 < sphere->GetNumberOfPolys()) polys->InsertNextCell(n, ids);
    open->SetPolys(polys);
  }
  vtkSmartPointer<vtkPolyData> box = GridBox(4.0, 2);
  struct Row {
    const char* what;
    vtkPolyData* a;
    vtkPolyData* b;
    int type;
  };
  for (const Row& row : {Row{"open carrier", open, box, 2}, Row{"open part", box, open, 2},
                         Row{"no part", box, nullptr, 2}, Row{"union asked", box, sphere, 0}}) {
    CBoolean boolean;
    boolean.SetInputData(row.a, row.b);
    boolean.SetBooleanType(row.type);
    EXPECT_FALSE(boolean.Update()) << row.what;
    EXPECT_EQ(boolean.GetOutputData()->GetNumberOfCells(), 0) << row.what;
  }
  // A part far away leaves the carrier as it was.
  const double far[3] = {100, 0, 0};
  CBoolean apart;
  apart.SetInputData(box, Sphere(1.0, far, 12));
  ASSERT_TRUE(apart.Update());
  EXPECT_EQ(apart.GetOutputData()->GetNumberOfCells(), box->GetNumberOfCells());
}

// A part wholly inside the carrier leaves a cavity: the whole carrier is cut.
TEST(BooleanTest, APartInsideTheCarrierLeavesACavity) {
  const double centre[3] = {10, 10, 10};
  vtkSmartPointer<vtkPolyData> box = GridBox(20.0, 10);
  vtkSmartPointer<vtkPolyData> sphere = Sphere(3.0, centre, 24);
  CBoolean boolean;
  boolean.SetInputData(box, sphere);
  ASSERT_TRUE(boolean.Update());
  EXPECT_TRUE(boolean.GetUsedWholeCarrier());
  EXPECT_NEAR(Volume(boolean.GetOutputData()), Volume(box) - Volume(sphere), 1e-6 * Volume(box));
}

TEST(BooleanTest, EightThreadsGiveTheSerialResults) {
  vtkSmartPointer<vtkPolyData> box = GridBox(20.0, 20);
  std::vector<vtkSmartPointer<vtkPolyData>> parts;
  for (int k = 0; k < 8; ++k) {
    const double centre[3] = {2.0 + 2.0 * k, 10.0 + 0.3 * k, 20.5};
    parts.push_back(Sphere(1.5, centre, 20));
  }
  auto run = [&box](vtkPolyData* part) {
    CBoolean boolean;
    boolean.SetInputData(box, part);
    EXPECT_TRUE(boolean.Update());
    return boolean.GetOutputData();
  };
  std::vector<vtkSmartPointer<vtkPolyData>> serial, threaded(parts.size());
  for (auto& part : parts) serial.push_back(run(part));
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < parts.size(); ++k) threads.emplace_back([&, k] { threaded[k] = run(parts[k]); });
  for (auto& t : threads) t.join();
  for (std::size_t k = 0; k < parts.size(); ++k) {
    ASSERT_EQ(threaded[k]->GetNumberOfPoints(), serial[k]->GetNumberOfPoints()) << k;
    ASSERT_EQ(threaded[k]->GetNumberOfCells(), serial[k]->GetNumberOfCells()) << k;
    for (vtkIdType i = 0; i < serial[k]->GetNumberOfPoints(); ++i) {
      double p[3], q[3];
      serial[k]->GetPoint(i, p);
      threaded[k]->GetPoint(i, q);
      ASSERT_TRUE(p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) << k << " " << i;
    }
  }
}

}  // namespace
