// The crown box of the tooth features: its corners and the edge line's ends
// in the frame at the FA point, checked by projections onto the frame's axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <vtkCubeSource.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "anatomy/CrownBox.h"

namespace {

// A 4 x 2 x 5 block, turned about z by `turn` degrees.
vtkSmartPointer<vtkPolyData> Crown(double turn) {
  vtkNew<vtkCubeSource> cube;
  cube->SetBounds(-2, 2, -1, 1, 0, 5);
  vtkNew<vtkTransform> t;
  t->RotateZ(turn);
  vtkNew<vtkTransformPolyDataFilter> turned;
  turned->SetInputConnection(cube->GetOutputPort());
  turned->SetTransform(t);
  turned->Update();
  return turned->GetOutput();
}

CVector3d TurnedZ(const CVector3d& p, double degrees) {
  const double a = degrees * M_PI / 180.0;
  return CVector3d(p[0] * std::cos(a) - p[1] * std::sin(a), p[0] * std::sin(a) + p[1] * std::cos(a), p[2]);
}

TEST(CrownBoxTest, CornersAndEdgeEndsLieOnTheCrownsExtentAlongTheFrame) {
  struct Row {
    const char* what;
    double crownTurn;  // the crown turned about z
    double edgeTurn;   // the edge direction turned about z from the crown's long side
  };
  const Row rows[] = {{"frame along the crown", 0, 0}, {"crown and frame turned", 30, 30}, {"frame across", 0, 25}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    vtkSmartPointer<vtkPolyData> crown = Crown(row.crownTurn);
    const CVector3d fa = TurnedZ(CVector3d(0, 1, 2.5), row.crownTurn);
    const CVector3d middle = TurnedZ(CVector3d(0.5, 1, 4.5), row.crownTurn);
    const CVector3d e = TurnedZ(CVector3d(1, 0, 0), row.crownTurn + row.edgeTurn);
    const CVector3d facc(0, 0, 1);
    CrownBox box;
    ASSERT_TRUE(MakeCrownBox(crown, fa, e, facc.CrossVector(e), middle, box));

    // The frame's axes and the crown's extent along each.
    const CVector3d axes[3] = {e, facc.CrossVector(e).UnitVector(), e.CrossVector(facc.CrossVector(e)).UnitVector()};
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i)
      for (int k = 0; k < 3; ++k) {
        const double d = (CVector3d(crown->GetPoint(i)) - fa).Dot(axes[k]);
        low[k] = std::min(low[k], d);
        high[k] = std::max(high[k], d);
      }
    for (int c = 0; c < 8; ++c)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR((box.corners[c] - fa).Dot(axes[k]), c & (1 << k) ? high[k] : low[k], 1e-9) << c << " " << k;
    // The ends: the edge middle point slid along the edge to the two faces.
    for (int end = 0; end < 2; ++end) {
      const double along = end == 0 ? low[0] : high[0];
      const CVector3d want = middle + e * (along - (middle - fa).Dot(e));
      EXPECT_LT((box.ends[end] - want).Length(), 1e-9) << end;
    }
    ASSERT_TRUE(box.edges);
    EXPECT_EQ(box.edges->GetNumberOfPoints(), 8);
    EXPECT_EQ(box.edges->GetNumberOfLines(), 12);
  }
}

TEST(CrownBoxTest, NoCrownOrNoFrameLeavesTheBox) {
  CrownBox box;
  box.ends[0] = CVector3d(7, 7, 7);
  vtkSmartPointer<vtkPolyData> crown = Crown(0);
  EXPECT_FALSE(MakeCrownBox(nullptr, CVector3d(), CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(), box));
  EXPECT_FALSE(MakeCrownBox(vtkSmartPointer<vtkPolyData>::New(), CVector3d(), CVector3d(1, 0, 0), CVector3d(0, 1, 0),
                            CVector3d(), box));
  EXPECT_FALSE(MakeCrownBox(crown, CVector3d(), CVector3d(), CVector3d(0, 1, 0), CVector3d(), box));
  EXPECT_FALSE(MakeCrownBox(crown, CVector3d(), CVector3d(1, 0, 0), CVector3d(2, 0, 0), CVector3d(), box));
  EXPECT_EQ(box.ends[0], CVector3d(7, 7, 7));
  EXPECT_FALSE(box.edges);
}

}  // namespace
