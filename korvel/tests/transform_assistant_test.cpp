/*
 * Checks a small vector class, and the static helpers that build VTK transforms from an origin and
 * two directions or pass them through a binary stream. The frame cases push chosen points through
 * a transform and compare them with coordinates worked out by hand. The stream cases write a
 * transform and read the same bytes back, whole or cut short.
 */
#include <cstring>
#include <sstream>

#include <gtest/gtest.h>
#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "korvel/CTransformAssistant.h"
#include "korvel/CVector3d.h"
#include "tests/support/VectorExpect.h"

namespace {

using molvra::test::Apply;
using molvra::test::ExpectNear;

}  // namespace

TEST(CVector3dTest, ArithmeticAndNormalising) {
  CVector3d v;
  v.SetValue(3, 0, 4);
  EXPECT_DOUBLE_EQ(v.Length(), 5.0);
  EXPECT_DOUBLE_EQ(v.DotVector(CVector3d(1, 1, 1)), 7.0);
  ExpectNear(-v, CVector3d(-3, 0, -4));
  ExpectNear(v * 2.0, CVector3d(6, 0, 8));
  ExpectNear(v.UnitVector(), CVector3d(0.6, 0, 0.8));
  v.Unit();
  EXPECT_NEAR(v.Length(), 1.0, 1e-15);
  // A zero vector has no direction: Unit() has to leave it at zero, since dividing by its length 0
  // would give NaN.
  CVector3d zero;
  zero.Unit();
  ExpectNear(zero, CVector3d());
  const double p[3] = {1, 2, 3};
  CVector3d w;
  w.SetPoint(p);
  EXPECT_EQ(w[2], 3.0);
}

TEST(TransformAssistantTest, ToLocalOfMouthDirectionsIsMinus90AboutX) {
  // The third axis is (1, 0, 0) cross (0, 0, 1) = (0, -1, 0), so world (0, 1, 0) reads (0, 0, -1)
  // locally, just as a turn of -90 degrees about X maps it.
  auto local = CTransformAssistant::CreateToLocalTrans(CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 0, 1));
  auto reference = vtkSmartPointer<vtkTransform>::New();
  reference->RotateWXYZ(-90, 1, 0, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(local->GetMatrix()->GetElement(i, j), reference->GetMatrix()->GetElement(i, j), 1e-12);
}

TEST(TransformAssistantTest, ToLocalPutsOriginAtZeroAndFirstDirectionOnX) {
  const CVector3d origin(5, -2, 7);
  // Second direction not orthogonal: it is made so.
  auto local = CTransformAssistant::CreateToLocalTrans(origin, CVector3d(0, 2, 0), CVector3d(1, 1, 0));
  ExpectNear(Apply(local, origin), CVector3d(0, 0, 0));
  // The first direction has length 2, but only where it points counts: 3 along it reads 3.
  ExpectNear(Apply(local, origin + CVector3d(0, 3, 0)), CVector3d(3, 0, 0));
  ExpectNear(Apply(local, origin + CVector3d(1, 0, 0)), CVector3d(0, 1, 0));
  // Local z is (0, 1, 0) cross (1, 0, 0) = (0, 0, -1), so world +z reads negative.
  ExpectNear(Apply(local, origin + CVector3d(0, 0, 1)), CVector3d(0, 0, -1));
}

TEST(TransformAssistantTest, PoseCarriesFrameOntoFrame) {
  const CVector3d fromO(1, 2, 3), fromX(0, 1, 0), fromY(0, 0, 1);
  const CVector3d toO(-4, 0, 2), toX(1, 1, 0), toY(-0.5, 1.5, 0);  // toY gets orthogonalised to (-1, 1, 0)
  auto pose = CTransformAssistant::CreatePoseTransfrom(fromO, fromX, fromY, toO, toX, toY);
  ExpectNear(Apply(pose, fromO), toO);
  ExpectNear(Apply(pose, fromO + fromX), toO + toX.UnitVector());
  ExpectNear(Apply(pose, fromO + fromY), toO + CVector3d(-1, 1, 0).UnitVector());
  // Rigid: the determinant of the rotation is 1.
  EXPECT_NEAR(pose->GetMatrix()->Determinant(), 1.0, 1e-12);
}

TEST(TransformAssistantTest, RecordIs128BytesAndReadsBack) {
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->Translate(1.5, -2, 3);
  t->RotateWXYZ(33, 0.2, 1, 0.4);
  t->Scale(1, 2, 3);
  std::stringstream stream;
  CTransformAssistant::WriteTransToFile(stream, t);
  EXPECT_EQ(stream.str().size(), 128u);
  // Row by row, little-endian: element (0, 3) is bytes 24..31.
  double e03;
  std::memcpy(&e03, stream.str().data() + 24, 8);
  EXPECT_EQ(e03, t->GetMatrix()->GetElement(0, 3));

  auto back = vtkSmartPointer<vtkTransform>::New();
  ASSERT_TRUE(CTransformAssistant::ReadTransFromFile(stream, back));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(back->GetMatrix()->GetElement(i, j), t->GetMatrix()->GetElement(i, j));
}

TEST(TransformAssistantTest, ShortRecordFailsAndLeavesTransform) {
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->Translate(9, 9, 9);
  std::stringstream full;
  CTransformAssistant::WriteTransToFile(full, t);
  // 100 bytes hold 12 whole doubles, which are rows 0 to 2 with all three offsets of 9, and half
  // of the next. A reader that stored elements as they came would leave 9 where the target has 1.
  std::stringstream cut(full.str().substr(0, 100));
  auto target = vtkSmartPointer<vtkTransform>::New();
  target->Translate(1, 0, 0);
  EXPECT_FALSE(CTransformAssistant::ReadTransFromFile(cut, target));
  EXPECT_TRUE(cut.fail());
  EXPECT_EQ(target->GetMatrix()->GetElement(0, 3), 1.0);
}
