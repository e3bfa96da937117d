/*
 * Checks the record that holds the feature points and feature mesh of one tooth. Each test builds
 * its own record, stores values through the setters and reads them back, so no order between tests
 * is needed. The main concern is what the record does with its storage: which input replaces it,
 * which is ignored, and which getter exposes it.
 */
#include <gtest/gtest.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include "core/ToothFeatureObject.h"

TEST(ToothFeatureObjectTest, GetPointOfMissingKeyAddsZeroEntry) {
  ToothFeatureObject record(7);
  const CVector3d three[3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
  // The three points go in under the keys 0, 1 and 2, so key 1 gives the second one and key 5 is
  // unknown.
  record.SetPoint(three);
  EXPECT_EQ(record.GetPoint(1), CVector3d(0, 2, 0));
  EXPECT_EQ(record.GetPoint(5), CVector3d());
  // The key is there now: a later read gives the same zero, not a fault.
  EXPECT_EQ(record.GetPoint(5), CVector3d());
}

TEST(ToothFeatureObjectTest, EmptyFeatureMeshKeepsTheStoredOne) {
  ToothFeatureObject record(7);
  auto sphere = vtkSmartPointer<vtkSphereSource>::New();
  sphere->Update();
  record.SetFeaturePolyData(sphere->GetOutput());
  const vtkIdType stored = record.GetFeaturePolyData()->GetNumberOfPoints();
  ASSERT_GT(stored, 0);
  // An empty mesh and a null pointer are both ignored, so neither can be used to clear the stored
  // mesh.
  record.SetFeaturePolyData(vtkSmartPointer<vtkPolyData>::New());
  record.SetFeaturePolyData(nullptr);
  EXPECT_EQ(record.GetFeaturePolyData()->GetNumberOfPoints(), stored);
  // A copy: changing the source later leaves the record alone.
  sphere->SetThetaResolution(40);
  // The source refills its own output with more points, 242 instead of 50, so a record that had
  // kept only the pointer would now report the larger number.
  sphere->Update();
  EXPECT_EQ(record.GetFeaturePolyData()->GetNumberOfPoints(), stored);
}

TEST(ToothFeatureObjectTest, StandardRootDepth) {
  ToothFeatureObject record(3);
  record.SetStandardRootPoint({1, 1, 1});
  record.SetStandardFAUpPoint({1, 1, 1});
  record.SetReferencePoint({1, 1, 1});
  EXPECT_DOUBLE_EQ(record.GetStandardRootDepth(), 0.0);
  record.SetStandardRootPoint({0, 0, -10});
  record.SetStandardFAUpPoint({0, 0, 2});
  record.SetReferencePoint({0, 0, 1});
  // The expected values fit the distance from root to FAUp less twice the distance from FAUp to
  // reference: 12 - 2 * 1 = 10. With the reference at z 20 this is 12 - 2 * 18 = -24, so the depth
  // is not clamped at zero.
  EXPECT_DOUBLE_EQ(record.GetStandardRootDepth(), 12.0 - 2.0);
  record.SetReferencePoint({0, 0, 20});
  EXPECT_LT(record.GetStandardRootDepth(), 0.0);
}

TEST(ToothFeatureObjectTest, SetKeyPointsWithItsOwnMapChangesNothing) {
  ToothFeatureObject record(3);
  record.SetKeyPoints({{1, {1, 2, 3}}, {2, {4, 5, 6}}});
  // A setter that cleared its map before reading the argument would lose both entries if the
  // argument refers to that same map.
  record.SetKeyPoints(record.GetKeyPoints());
  ASSERT_EQ(record.GetKeyPoints().size(), 2u);
  EXPECT_EQ(record.GetKeyPoints().at(2), CVector3d(4, 5, 6));
  // The new map replaces the old one and is not merged into it: keys 1 and 2 are gone and only 9
  // is left.
  record.SetKeyPoints({{9, {0, 0, 1}}});
  ASSERT_EQ(record.GetKeyPoints().size(), 1u);
}

TEST(ToothFeatureObjectTest, TransformStandardPointsMapsTheThreeInPlace) {
  ToothFeatureObject record(3);
  record.SetStandardRootPoint({1, 0, 0});
  record.SetReferencePoint({0, 1, 0});
  record.SetStandardFAUpPoint({0, 0, 1});
  // Set to show the limit of the transform: the FA point is not one of the three standard points
  // and must stay where it is.
  record.SetFAPoint({5, 5, 5});
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->Translate(10, 0, 0);
  t->Update();
  record.TransformStandardPoints(t);
  EXPECT_EQ(record.GetStandardRootPoint(), CVector3d(11, 0, 0));
  EXPECT_EQ(record.GetReferencePoint(), CVector3d(10, 1, 0));
  EXPECT_EQ(record.GetStandardFAUpPoint(), CVector3d(10, 0, 1));
  EXPECT_EQ(record.GetFAPoint(), CVector3d(5, 5, 5));
}

TEST(ToothFeatureObjectTest, EdgeLineEndsAreHandedOutAsTheArray) {
  ToothFeatureObject record(3);
  const CVector3d ends[2] = {{1, 0, 0}, {2, 0, 0}};
  record.SetEdgeLineTwoEndPoints(ends);
  // The write goes through the returned pointer straight into the record, so callers can change an
  // end point without the setter.
  record.GetEdgeLineTwoEndPoints()[1] = CVector3d(3, 0, 0);
  EXPECT_EQ(record.GetEdgeLineTwoEndPoints()[0], CVector3d(1, 0, 0));
  EXPECT_EQ(record.GetEdgeLineTwoEndPoints()[1], CVector3d(3, 0, 0));
}
