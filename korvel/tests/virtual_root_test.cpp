#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVirtualRoot.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"

TEST(VirtualRootTest, CrownAndRootMakeOneClosedToothOfTheSetLength) {
  molvra::test::CrownShape shape;  // height 5 above its gum line at z = 0
  const auto tooth = molvra::test::MakeSyntheticTooth(shape, 10);
  ASSERT_GT(molvra::test::CountBoundaryEdges(tooth.crown), 0);
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "plain");
    CVirtualRoot root;
    root.SetInputData(tooth.crown);
    root.SetBoundaryLine(tooth.boundary->GetPoints());
    root.SetDirection(CVector3d(0, 0, -1), CVector3d(0, 1, 0));
    root.SetRootLength(2.0);
    root.SetRootScale(0.6, 0.7);
    root.SetToothID(8);
    root.SetIsSmooth(smooth);
    ASSERT_TRUE(root.Update());
    vtkPolyData* out = root.GetOutputData();
    EXPECT_EQ(molvra::test::CountBoundaryEdges(out), 0);
    EXPECT_TRUE(molvra::test::IsOrientedManifold(out));
    double b[6];
    out->GetBounds(b);
    EXPECT_NEAR(b[4], -10.0, 1e-6);  // 2 x the crown's height below the gum line
    EXPECT_NEAR(b[5], 5.0, 1e-6);
    // The crown's points and triangles come first, unchanged.
    for (vtkIdType i = 0; i < tooth.crown->GetNumberOfPoints(); ++i)
      EXPECT_EQ(CVector3d(out->GetPoint(i)), CVector3d(tooth.crown->GetPoint(i)));
    EXPECT_GT(out->GetNumberOfPolys(), tooth.crown->GetNumberOfPolys());
    // Narrower than the crown below the neck: at 70 % of the length the
    // section is 0.6 of the rim's size.
    double widest = 0.0;
    for (vtkIdType i = tooth.crown->GetNumberOfPoints(); i < out->GetNumberOfPoints(); ++i)
      if (out->GetPoint(i)[2] < -6.5) widest = std::max(widest, std::abs(out->GetPoint(i)[0]));
    EXPECT_LT(widest, 0.65 * shape.halfWidth);
    EXPECT_EQ(root.GetToothID(), 8);
  }
}

TEST(VirtualRootTest, ClosedOrMissingCrownGivesNoRoot) {
  const auto tooth = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 6);
  CVirtualRoot closed;
  closed.SetInputData(tooth.solid);
  closed.SetDirection(CVector3d(0, 0, -1), CVector3d(0, 1, 0));
  EXPECT_FALSE(closed.Update());
  EXPECT_EQ(closed.GetOutputData()->GetNumberOfPolys(), tooth.solid->GetNumberOfPolys());
  CVirtualRoot none;
  EXPECT_FALSE(none.Update());
  EXPECT_EQ(none.GetOutputData()->GetNumberOfPoints(), 0);
  CVirtualRoot noDirection;
  noDirection.SetInputData(tooth.crown);
  noDirection.SetDirection(CVector3d(), CVector3d(0, 1, 0));
  EXPECT_FALSE(noDirection.Update());
}
