// The geometry operations tooth movement relies on, one row each.
#include <gtest/gtest.h>

#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>
#include <vtkTriangleFilter.h>

#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CTransformAssistant.h"
#include "korvel/CVector3d.h"

namespace {

// TransformPoint applies rotation and translation together, so the rows below pass positions such
// as o + x, not bare directions.
CVector3d Mapped(vtkTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

// vtkCubeSource centres the cube on the origin, so an edge of 1 spans -0.5 to 0.5 on each axis.
// Its faces are quads, which the filter splits into triangles, and the deep copy keeps the result
// independent of the local pipeline.
vtkSmartPointer<vtkPolyData> Cube(double edge) {
  vtkNew<vtkCubeSource> cube;
  cube->SetXLength(edge);
  cube->SetYLength(edge);
  cube->SetZLength(edge);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(cube->GetOutputPort());
  triangles->Update();
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->DeepCopy(triangles->GetOutput());
  return mesh;
}

}  // namespace

TEST(MovementServicesTest, VectorRows) {
  const double xyz[3] = {1, -2, 3};
  CVector3d v(xyz);
  EXPECT_EQ(v.GetX(), 1);
  EXPECT_EQ(v.GetY(), -2);
  EXPECT_EQ(v.GetZ(), 3);
  EXPECT_EQ(CVector3d(), CVector3d(0, 0, 0));
  CVector3d w;
  const double other[3] = {4, 5, 6};
  w.SetPoint(other);
  EXPECT_EQ(w, CVector3d(4, 5, 6));
  EXPECT_EQ(-v, CVector3d(-1, 2, -3));
  EXPECT_EQ(v * 2.0, CVector3d(2, -4, 6));
  EXPECT_EQ(CVector3d(1, 0, 0).CrossVector(CVector3d(0, 1, 0)), CVector3d(0, 0, 1));
  EXPECT_DOUBLE_EQ(CVector3d(3, 4, 12).Length(), 13);
  CVector3d u(0, 3, 4);
  // Unit scales the vector in place and returns the same object, so u is (0, 3/5, 4/5) on the next
  // line. The division may round, hence the tolerance there.
  EXPECT_EQ(&u.Unit(), &u);
  EXPECT_NEAR((u - CVector3d(0, 0.6, 0.8)).Length(), 0, 1e-15);
}

TEST(MovementServicesTest, ToLocalTransformRows) {
  // y is perpendicular to x but 1.5 long, so the z taken from the cross product below has to be
  // normalised before it serves as a unit step.
  const CVector3d o(3, -1, 2), x = CVector3d(1, 1, 0).UnitVector(), y = CVector3d(-1, 1, 0.5);
  vtkSmartPointer<vtkTransform> local = CTransformAssistant::CreateToLocalTrans(o, x, y);
  EXPECT_NEAR(Mapped(local, o).Length(), 0, 1e-12);
  EXPECT_NEAR((Mapped(local, o + x) - CVector3d(1, 0, 0)).Length(), 0, 1e-12);
  const CVector3d z = x.CrossVector(y).UnitVector();
  EXPECT_NEAR((Mapped(local, o + z) - CVector3d(0, 0, 1)).Length(), 0, 1e-12);
}

TEST(MovementServicesTest, AnglesAndLinePlaneRows) {
  EXPECT_DOUBLE_EQ(CCommonMethod::AngleOfTwoVector(CVector3d(1, 0, 0), CVector3d(-1, 0, 0)), 180);
  EXPECT_DOUBLE_EQ(CCommonMethod::AngleOfTwoVector(CVector3d(2, 0, 0), CVector3d(0, 0, 5)), 90);
  CVector3d out(7, 7, 7);
  // A line parallel to the plane: false, the result untouched.
  EXPECT_FALSE(CCommonMethod::CalcIntersectionOfLineAdnPlane(CVector3d(0, 0, 1), CVector3d(0, 0, 0), CVector3d(1, 1, 0),
                                                             CVector3d(0, 0, 3), out));
  EXPECT_EQ(out, CVector3d(7, 7, 7));
  // The arguments are plane normal, plane point, line direction and line point. The plane is z = 1
  // and the line starts at z = -4 with direction (0, 0, 2), so it takes 5 / 2 of that direction to
  // arrive at (2, 3, 1).
  EXPECT_TRUE(CCommonMethod::CalcIntersectionOfLineAdnPlane(CVector3d(0, 0, 1), CVector3d(0, 0, 1), CVector3d(0, 0, 2),
                                                            CVector3d(2, 3, -4), out));
  EXPECT_NEAR((out - CVector3d(2, 3, 1)).Length(), 0, 1e-12);
}

TEST(MovementServicesTest, MeshDistanceSignRows) {
  vtkSmartPointer<vtkPolyData> cube = Cube(1.0), small = Cube(0.5);
  vtkNew<vtkTransform> apart, into;
  apart->Translate(1.5, 0, 0);
  into->Translate(0.5, 0, 0);  // the small cube's inner corners 0.25 deep
  // Shifted by 1.5 the second cube starts at x = 1 while the first ends at 0.5, which leaves the
  // gap of 0.5. The mesh with the null transform stays where it is.
  EXPECT_NEAR(CPolydataMethods::distance_mesh_2_mesh(cube, nullptr, cube, apart).m_Distance, 0.5, 1e-9);
  EXPECT_NEAR(CPolydataMethods::distance_mesh_2_mesh(cube, nullptr, small, into).m_Distance, -0.25, 1e-9);
}
