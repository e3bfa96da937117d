/*
 * Pins down how a jaw object behaves: what it holds when new, how it creates, finds and removes
 * teeth, and how its mesh, reduced meshes and transform respond to change. The tests that need a
 * mesh take it from the synthetic jaw generator, whose size and tooth count the last test checks.
 */
#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "arch/DentalArchObject.h"
#include "anatomy/GingivaObject.h"
#include "core/ToothObject.h"
#include "tests/support/SyntheticTeeth.h"

TEST(ArchObjectTest, NewJawAsBuilt) {
  ArchObject jaw(kLowerArch);
  EXPECT_EQ(jaw.GetArchType(), kLowerArch);
  EXPECT_FALSE(jaw.GetArchExist());
  EXPECT_FALSE(jaw.GetArchActor()->GetVisibility());
  EXPECT_EQ(jaw.GetArchActor()->GetProperty()->GetAmbient(), 0.3);
  EXPECT_EQ(jaw.GetArchPolyData()->GetNumberOfPoints(), 0);
  EXPECT_EQ(jaw.GetToothCount(), 0);
  EXPECT_EQ(jaw.GetSecondArchActor()->GetMapper(), nullptr);
  EXPECT_TRUE(jaw.GetArchTransform()->GetMatrix()->IsIdentity());
  ASSERT_NE(jaw.GetGingivaObject(), nullptr);
  // The same transform object and not an equal one, so a later move of the jaw reaches the gingiva
  // object too.
  EXPECT_EQ(jaw.GetGingivaObject()->GetArchTransform(), jaw.GetArchTransform());
  EXPECT_EQ(jaw.GetGingivaObject()->GetArchType(), kLowerArch);
  ASSERT_NE(jaw.GetDentalArchObject(), nullptr);
  EXPECT_EQ(jaw.GetDentalArchObject()->GetArchType(), kLowerArch);
  jaw.SetArchExist(true);
  EXPECT_TRUE(jaw.GetArchExist());
}

TEST(ArchObjectTest, CreatingAToothTwiceKeepsOne) {
  ArchObject jaw(kUpperArch);
  ToothObject* first = jaw.CreateToothObject(5);
  ToothObject* second = jaw.CreateToothObject(5);
  EXPECT_EQ(first, second);
  EXPECT_EQ(jaw.GetToothCount(), 1);
  EXPECT_EQ(first->GetToothID(), 5);
  EXPECT_EQ(jaw.GetToothObject(5), first);
}

TEST(ArchObjectTest, LookingUpAMissingToothAddsNothing) {
  ArchObject jaw(kUpperArch);
  jaw.CreateToothObject(3);
  // A lookup that inserted an empty entry, as operator[] on a map does, would raise the count
  // checked next.
  EXPECT_EQ(jaw.GetToothObject(4), nullptr);
  EXPECT_EQ(jaw.GetToothCount(), 1);
}

TEST(ArchObjectTest, RemoveAllToothLeavesMeshTransformAndGingiva) {
  const auto synthetic = molvra::test::MakeSyntheticJaw(3000, kLowerArch);
  ArchObject jaw(kLowerArch);
  jaw.SetArchPolyData(synthetic.mesh);
  jaw.GetArchTransform()->Translate(1, 2, 3);
  GingivaObject* gingiva = jaw.GetGingivaObject();
  for (const auto& tooth : synthetic.teeth) jaw.CreateToothObject(tooth.first);
  // One tooth for each of the generator's 14 entries; a repeated id would give fewer, since
  // creating a tooth twice keeps one.
  EXPECT_EQ(jaw.GetToothCount(), 14);
  jaw.RemoveAllTooth();
  EXPECT_EQ(jaw.GetToothCount(), 0);
  EXPECT_EQ(jaw.GetArchPolyData()->GetNumberOfPoints(), synthetic.mesh->GetNumberOfPoints());
  // Row 2, column 3 holds the z shift, here the 3 of Translate(1, 2, 3).
  EXPECT_EQ(jaw.GetArchTransform()->GetMatrix()->GetElement(2, 3), 3.0);
  EXPECT_EQ(jaw.GetGingivaObject(), gingiva);
}

TEST(ArchObjectTest, JawMeshIsACopyWithLocatorsBuilt) {
  auto synthetic = molvra::test::MakeSyntheticJaw(3000, kUpperArch);
  ArchObject jaw(kUpperArch);
  vtkPolyData* own = jaw.GetArchPolyData();
  jaw.SetArchPolyData(synthetic.mesh);
  EXPECT_EQ(jaw.GetArchPolyData().Get(), own);  // same object, new content
  const vtkIdType points = own->GetNumberOfPoints();
  ASSERT_GT(points, 0);
  // Emptying the source would empty the jaw as well if the jaw had kept the same mesh object.
  synthetic.mesh->Initialize();
  EXPECT_EQ(own->GetNumberOfPoints(), points);

  double p[3];
  own->GetPoint(10, p);
  // Asking at a mesh point's own position should give back that point's index, which shows the
  // locator was built on the new mesh.
  EXPECT_EQ(jaw.GetPointLocator()->FindClosestPoint(p), 10);
  // FindCell gives -1 when no cell holds the point.
  EXPECT_GE(jaw.GetCellLocator()->FindCell(p), 0);
}

// The case file keeps a jaw below 35,000 points as it is and reduces a larger
// one to about 30,000; the reduced copy keeps a tenth of the triangles. Both
// follow the latest mesh.
TEST(ArchObjectTest, ReductionsFollowTheLatestJawMesh) {
  ArchObject jaw(kLowerArch);
  const auto large = molvra::test::MakeSyntheticJaw(90000, kLowerArch).mesh;
  // Without this size the jaw would stay below the limit and the reduction would not be exercised.
  ASSERT_GE(large->GetNumberOfPoints(), 35000);
  const auto small = molvra::test::MakeSyntheticJaw(3000, kLowerArch).mesh;
  jaw.SetArchPolyData(small);
  jaw.SetArchPolyData(large);
  EXPECT_NEAR(jaw.GetCaseFileArchPolyData()->GetNumberOfPoints(), 30000, 300);
  EXPECT_NEAR(jaw.GetReducedArchPolyData()->GetNumberOfCells(), large->GetNumberOfCells() / 10, 10);

  // Both reductions were already asked for with the large jaw, so a result kept from it would show
  // up here.
  jaw.SetArchPolyData(small);
  // Compares pointers: a jaw below the limit is handed out itself and not as a copy.
  EXPECT_EQ(jaw.GetCaseFileArchPolyData(), jaw.GetArchPolyData());
  EXPECT_NEAR(jaw.GetReducedArchPolyData()->GetNumberOfCells(), small->GetNumberOfCells() / 10, 10);
}

TEST(ArchObjectTest, ToothActorFollowsALaterJawTransformChange) {
  ArchObject jaw(kLowerArch);
  ToothObject* tooth = jaw.CreateToothObject(20);
  // The tooth exists before this move, so its actor must follow the live transform; z goes from 3
  // to 3 + 7 = 10.
  jaw.GetArchTransform()->Translate(0, 0, 7);
  double in[4] = {1, 2, 3, 1}, out[4];
  tooth->GetToothActor()->GetMatrix()->MultiplyPoint(in, out);
  EXPECT_DOUBLE_EQ(out[2], 10.0);
}

TEST(ArchObjectTest, SyntheticJawScalesWithItsParameter) {
  for (int target : {3000, 300000}) {
    const auto jaw = molvra::test::MakeSyntheticJaw(target, kLowerArch);
    const int triangles = molvra::test::CountTriangles(jaw.mesh);
    // The target is only approximate: for 3000 anything from 1501 to 5999 triangles passes.
    EXPECT_GT(triangles, target / 2) << target;
    EXPECT_LT(triangles, target * 2) << target;
    EXPECT_EQ(jaw.teeth.size(), 14u);
  }
}
