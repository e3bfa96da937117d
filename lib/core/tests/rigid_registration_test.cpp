// The standard-tooth fit's rigid registration gives VTK's iterative closest
// point matrix bit for bit.
#include <cmath>

#include <Eigen/Geometry>
#include <gtest/gtest.h>
#include <vtkCellArray.h>
#include <vtkIterativeClosestPointTransform.h>
#include <vtkLandmarkTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/RigidRegistration.h"
#include "core/TransformedMesh.h"
#include "tests/support/SyntheticTeeth.h"

using namespace molvra::test;

namespace {

// What the fit ran before: VTK's own registration with the fit's settings.
vtkSmartPointer<vtkMatrix4x4> VtkRegistration(vtkPolyData* source, vtkPolyData* target) {
  auto icp = vtkSmartPointer<vtkIterativeClosestPointTransform>::New();
  icp->SetSource(source);
  icp->SetTarget(target);
  icp->GetLandmarkTransform()->SetModeToRigidBody();
  icp->SetMaximumNumberOfIterations(20);
  icp->StartByMatchingCentroidsOn();
  icp->Modified();
  icp->Update();
  auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
  matrix->DeepCopy(icp->GetMatrix());
  return matrix;
}

vtkSmartPointer<vtkPolyData> Moved(vtkPolyData* mesh, double angle, const Eigen::Vector3d& axis,
                                   const Eigen::Vector3d& shift) {
  auto transform = vtkSmartPointer<vtkTransform>::New();
  transform->PostMultiply();
  transform->RotateWXYZ(angle, axis.x(), axis.y(), axis.z());
  transform->Translate(shift.data());
  return TransformedCopy(mesh, transform);
}

void ExpectSameBits(vtkMatrix4x4* expected, vtkMatrix4x4* actual) {
  ASSERT_TRUE(actual);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(expected->GetElement(i, j), actual->GetElement(i, j)) << "element " << i << "," << j;
}

TEST(RigidRegistrationTest, GivesVtksMatrixBitForBitAndAnswersMostPointsItself) {
  struct Case {
    const char* name;
    int sourceResolution;  // above 200 landmarks from resolution 6 on: every n-th point
    int targetResolution;
    double angle;  // degrees, the target turned against the source
    Eigen::Vector3d shift;
  };
  const Case cases[] = {
      {"same place, few landmarks", 4, 16, 0.0, {0, 0, 0}},
      {"turned and moved", 8, 16, 12.0, {-14, 22, 3}},
      {"turned far, every second point", 10, 20, 35.0, {3, -2, 8}},
      {"coarse target", 6, 5, 8.0, {0.5, 0.25, -1}},
  };
  long queries = 0, askedOfVtk = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrownShape shape;
    ToothPose pose;
    pose.scale = Eigen::Vector3d(1.1, 0.9, 1.05);
    const SyntheticTooth standard = MakeSyntheticTooth(shape, c.sourceResolution);
    const SyntheticTooth crown = MakeSyntheticTooth(shape, c.targetResolution, pose);
    vtkSmartPointer<vtkPolyData> target =
        Moved(crown.crown, c.angle, Eigen::Vector3d(0.2, 1, 0.4).normalized(), c.shift);
    const vtkSmartPointer<vtkMatrix4x4> expected = VtkRegistration(standard.crown, target);
    ExpectSameBits(expected, molvra::RigidClosestPointMatrix(standard.crown, target, 20));
    queries += molvra::LastClosestPointQueryCount().queries;
    askedOfVtk += molvra::LastClosestPointQueryCount().askedOfVtk;
  }
  // The speed is in the tree: ties left to VTK are the exception.
  EXPECT_GT(queries, 0);
  EXPECT_LT(askedOfVtk * 4, queries);
}

// A crown every tooth of a generated jaw, against its standard shape turned
// a little: the way the case's fit meets them.
TEST(RigidRegistrationTest, GivesVtksMatrixForEveryToothOfAJaw) {
  const SyntheticJaw jaw = MakeSyntheticJaw(60000, 1);
  ASSERT_FALSE(jaw.teeth.empty());
  for (const auto& [id, tooth] : jaw.teeth) {
    SCOPED_TRACE(id);
    const SyntheticTooth standard = MakeSyntheticTooth(CrownShapeOfTooth(id), 6);
    vtkSmartPointer<vtkPolyData> source = Moved(standard.crown, 6.0 + id % 5, Eigen::Vector3d(1, 0.3, 0).normalized(),
                                                Eigen::Vector3d(tooth.origin[0], tooth.origin[1], tooth.origin[2]));
    ExpectSameBits(VtkRegistration(source, tooth.crown), molvra::RigidClosestPointMatrix(source, tooth.crown, 20));
  }
}

// A flat cell (three points on a line) and a cell repeated: the evaluation
// refuses the one and the other ties, and both go VTK's way.
TEST(RigidRegistrationTest, FlatAndRepeatedCellsGoVtksWay) {
  const SyntheticTooth standard = MakeSyntheticTooth(CrownShape(), 6);
  const SyntheticTooth crown = MakeSyntheticTooth(CrownShape(), 10);
  auto target = vtkSmartPointer<vtkPolyData>::New();
  target->DeepCopy(crown.crown);
  vtkPoints* points = target->GetPoints();
  vtkCellArray* polys = target->GetPolys();
  const vtkIdType cells = polys->GetNumberOfCells();
  for (vtkIdType c = 0; c < cells; c += 7) {
    vtkIdType n;
    const vtkIdType* ids;
    polys->GetCellAtId(c, n, ids);
    double a[3], b[3], mid[3];
    points->GetPoint(ids[0], a);
    points->GetPoint(ids[1], b);
    for (int k = 0; k < 3; ++k) mid[k] = (a[k] + b[k]) / 2;
    const vtkIdType m = points->InsertNextPoint(mid);
    const vtkIdType flat[3] = {ids[0], m, ids[1]};
    const vtkIdType again[3] = {ids[0], ids[1], ids[2]};
    polys->InsertNextCell(3, flat);
    polys->InsertNextCell(3, again);
  }
  target->Modified();
  ExpectSameBits(VtkRegistration(standard.crown, target), molvra::RigidClosestPointMatrix(standard.crown, target, 20));
}

TEST(RigidRegistrationTest, AnEmptyMeshGivesNoMatrix) {
  const SyntheticTooth tooth = MakeSyntheticTooth(CrownShape(), 4);
  auto empty = vtkSmartPointer<vtkPolyData>::New();
  EXPECT_FALSE(molvra::RigidClosestPointMatrix(tooth.crown, empty, 20));
  EXPECT_FALSE(molvra::RigidClosestPointMatrix(empty, tooth.crown, 20));
}

}  // namespace
