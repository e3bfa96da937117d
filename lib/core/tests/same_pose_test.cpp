/*
 * Checks the two pose comparisons against small rigid steps whose verdict is known. One helper
 * builds each step as a transform; every row of the table is then judged twice, alone against the
 * identity and again stacked on a placed pose. A last test covers null matrices and one holding a
 * NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/SamePose.h"

namespace {

// A tooth 30 mm from the origin, as on an arch: turned about its own centre.
vtkSmartPointer<vtkTransform> Pose(double mm, double degrees, double residue) {
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->PostMultiply();
  // The centre (30, 0, -5) goes to the origin, is turned there and put back, so a turn of 0.01
  // degree still leaves about 0.005 mm in the translation column.
  t->Translate(-30, 0, 5);
  t->RotateWXYZ(degrees, 0.3, 0.2, 1.0);
  t->Translate(30, 0, -5);
  t->Translate(mm, 0.5 * mm, 0);
  t->Update();
  vtkNew<vtkMatrix4x4> m;
  m->DeepCopy(t->GetMatrix());
  // Only the top three rows are disturbed, with alternating signs; the bottom row must stay 0 0 0
  // 1 for the matrix to remain affine.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) m->SetElement(i, j, m->GetElement(i, j) + ((i + j) % 2 ? residue : -residue));
  t->SetMatrix(m);
  return t;
}

}  // namespace

// A round-off is no move; the smallest step a user can give is one.
TEST(SamePoseTest, ARoundOffIsTheSamePoseAndTheSmallestStepIsNot) {
  struct Row {
    const char* what;
    double mm, degrees, residue;
    bool same;
  };
  // Nothing between 1e-7 and the 0.01 steps is tested, so a tolerance may move within that gap.
  const Row rows[] = {
      {"unmoved", 0, 0, 0, true},
      {"a round-off of 1e-9", 0, 0, 1e-9, true},
      {"a round-off of 1e-7", 0, 0, 1e-7, true},
      {"a 1e-9 mm shift", 1e-9, 0, 0, true},
      {"a 1e-9 degree turn", 0, 1e-9, 0, true},
      {"the smallest typed shift, 0.01 mm", 0.01, 0, 0, false},
      {"the smallest typed turn, 0.01 degree", 0, 0.01, 0, false},
      {"a key shift, 0.1 mm", 0.1, 0, 0, false},
      {"a key turn, 1 degree", 0, 1, 0, false},
      {"a key turn and a round-off", 0, 1, 1e-9, false},
  };
  const vtkSmartPointer<vtkTransform> placed = Pose(2.0, 10.0, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The temporary transform owns the matrix and lives until the full expression ends, so the raw
    // pointer is valid during the call.
    EXPECT_EQ(IsUnmovedPose(Pose(row.mm, row.degrees, row.residue)->GetMatrix()), row.same);
    // The same step on top of a placement that is not the identity.
    vtkNew<vtkTransform> moved;
    // With post-multiplication the step acts after the placement, in the fixed frame; otherwise it
    // would act before it.
    moved->PostMultiply();
    moved->Concatenate(placed);
    moved->Concatenate(Pose(row.mm, row.degrees, row.residue));
    moved->Update();
    EXPECT_EQ(IsSamePose(placed->GetMatrix(), moved->GetMatrix()), row.same);
  }
}

TEST(SamePoseTest, NullAndNotANumberAreNoPose) {
  vtkNew<vtkMatrix4x4> identity, broken;
  // A new vtkMatrix4x4 is the identity, so the NaN is the only difference. It compares false with
  // everything, so a check for "difference above tolerance" would miss it.
  broken->SetElement(0, 3, std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(IsUnmovedPose(nullptr));
  EXPECT_FALSE(IsUnmovedPose(broken));
  EXPECT_FALSE(IsSamePose(identity, broken));
  EXPECT_FALSE(IsSamePose(identity, nullptr));
  // Two absent poses match each other, though one absent pose matches no matrix.
  EXPECT_TRUE(IsSamePose(nullptr, nullptr));
}
