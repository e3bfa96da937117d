/*
 * Checks a coordinate system made of a local frame (an origin and three axes), two extra points
 * and a VTK transform that carries the local values into the world. The tests cover what its
 * binary block stores, what a failed read leaves alone, and which operations change the frame and
 * which the transform. Expected values are small enough to work out by hand.
 */
#include <sstream>

#include <gtest/gtest.h>
#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/CoordinateSystem.h"
#include "korvel/CBinaryStream.h"

namespace {

void ExpectNear(const CVector3d& a, const CVector3d& b, double tol = 1e-12) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

// Compares exactly, without a tolerance, so it accepts only a matrix that was reset or never
// touched, not one that merely came close.
bool IsIdentity(vtkMatrix4x4* m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m->GetElement(i, j) != (i == j ? 1.0 : 0.0)) return false;
  return true;
}

}  // namespace

TEST(CoordinateSystemTest, BlockIs497BytesAndReadsBackFrameWithIdentityTransform) {
  CoordinateSystem written;
  written.SetFrame({1.5, -2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  written.GetTransform()->Translate(4, 5, 6);
  written.GetTransform()->RotateZ(30);
  written.SetEdgePoint({9, 9, 9});

  std::stringstream stream;
  written.WriteToFile(stream);
  ASSERT_EQ(stream.str().size(), 497u);
  EXPECT_EQ(stream.str()[0], 0);
  // A marker right behind the block: reading it back afterwards proves that the read took exactly
  // 497 bytes and no more.
  CBinaryStream::WriteInt32(stream, 1234);

  CoordinateSystem read;
  // The reader starts with other points and a moved transform. Its points survive the read, so the
  // block does not restore them, while its transform is reset to identity instead of taking the
  // written one.
  read.SetEdgePoint({7, 7, 7});
  read.SetRootPoint({-7, 0, 0});
  read.GetTransform()->Translate(1, 1, 1);
  ASSERT_TRUE(read.ReadFromFile(stream));
  EXPECT_EQ(stream.tellg(), 497);
  std::int32_t marker = 0;
  ASSERT_TRUE(CBinaryStream::ReadInt32(stream, marker));
  EXPECT_EQ(marker, 1234);

  CVector3d o, a1, a2, a3;
  read.GetFrame(o, a1, a2, a3);
  ExpectNear(o, {1.5, -2, 3});
  ExpectNear(a1, {0, 1, 0});
  ExpectNear(a2, {-1, 0, 0});
  ExpectNear(a3, {0, 0, 1});
  EXPECT_TRUE(IsIdentity(read.GetMatrix()));
  ExpectNear(read.GetPoint(2), {7, 7, 7});
  ExpectNear(read.GetPoint(3), {-7, 0, 0});
}

TEST(CoordinateSystemTest, ShortBlockFailsAndLeavesFrame) {
  CoordinateSystem written;
  written.SetFrame({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  std::stringstream full;
  written.WriteToFile(full);
  // The lengths run from an empty stream to one byte short of a full block. Each must fail without
  // having applied any part of the frame or touched the transform.
  for (std::size_t length : {0u, 1u, 120u, 300u, 496u}) {
    std::stringstream cut(full.str().substr(0, length));
    CoordinateSystem read;
    read.SetFrame({5, 5, 5}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    read.GetTransform()->Translate(2, 0, 0);
    EXPECT_FALSE(read.ReadFromFile(cut)) << length;
    EXPECT_TRUE(cut.fail());
    ExpectNear(read.GetPoint(1), {5, 5, 5});
    ExpectNear(read.GetAxis1(), {0, 0, 1});
    EXPECT_EQ(read.GetMatrix()->GetElement(0, 3), 2.0);
  }
}

TEST(CoordinateSystemTest, PointKinds) {
  CoordinateSystem cs;
  cs.SetFrame({1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  cs.SetEdgePoint({2, 2, 2});
  cs.SetRootPoint({3, 3, 3});
  ExpectNear(cs.GetPoint(1), {1, 1, 1});
  ExpectNear(cs.GetPoint(2), {2, 2, 2});
  ExpectNear(cs.GetPoint(3), {3, 3, 3});
  // Kinds outside 1 to 3 give the zero point instead of failing.
  ExpectNear(cs.GetPoint(0), {0, 0, 0});
  ExpectNear(cs.GetPoint(4), {0, 0, 0});
}

TEST(CoordinateSystemTest, RotateTurnsAxesAndKeepsThemUnit) {
  CoordinateSystem cs;
  cs.SetFrame({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  cs.Rotate(90, 0, 0, 1);
  ExpectNear(cs.GetAxis1(), {0, 1, 0});
  ExpectNear(cs.GetAxis2(), {-1, 0, 0});
  ExpectNear(cs.GetAxis3(), {0, 0, 1});
  ExpectNear(cs.GetPoint(1), {1, 2, 3});
  // Axes of other lengths come out unit.
  cs.SetFrame({0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 0.5});
  cs.Rotate(45, 1, 0, 0);
  EXPECT_NEAR(cs.GetAxis1().Length(), 1.0, 1e-12);
  EXPECT_NEAR(cs.GetAxis2().Length(), 1.0, 1e-12);
  EXPECT_NEAR(cs.GetAxis3().Length(), 1.0, 1e-12);
  // Rotate turns the stored axes themselves; the transform takes no part in it.
  EXPECT_TRUE(IsIdentity(cs.GetMatrix()));
}

TEST(CoordinateSystemTest, TranslateMovesOnlyTheOriginWhichTheWorldPointFollows) {
  CoordinateSystem cs;
  cs.SetFrame({1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  cs.GetTransform()->RotateZ(90);
  cs.GetTransform()->Translate(10, 0, 0);
  cs.UpdateTransform();
  cs.Translate(1, 2, 3);
  // The local origin moves from (1, 0, 0) to (2, 2, 3). In the world the quarter turn makes that
  // (-2, 2, 3), and the shift by 10 then gives (8, 2, 3). Shifting before turning would give (-2,
  // 12, 3).
  ExpectNear(cs.GetPoint(1), {2, 2, 3});
  ExpectNear(cs.GetAxis1(), {1, 0, 0});
  // Rotated 90 about z, then moved by 10 along x.
  ExpectNear(cs.GetWorldPoint(1), {8, 2, 3}, 1e-12);
  ExpectNear(cs.GetWorldAxis1(), {0, 1, 0}, 1e-12);
}

TEST(CoordinateSystemTest, WorldAxisAfterPureTranslationEqualsLocalAxis) {
  CoordinateSystem cs;
  cs.SetFrame({0, 0, 0}, {0.6, 0.8, 0}, {-0.8, 0.6, 0}, {0, 0, 1});
  auto m = vtkSmartPointer<vtkMatrix4x4>::New();
  m->SetElement(0, 3, 5);
  m->SetElement(1, 3, -7);
  m->SetElement(2, 3, 1);
  cs.SetMatrix(m);
  // An axis is a direction, so the shift in the matrix must drop out; only the point picks it up.
  ExpectNear(cs.GetWorldAxis1(), cs.GetAxis1());
  ExpectNear(cs.GetWorldAxis3(), cs.GetAxis3());
  ExpectNear(cs.GetWorldPoint(1), {5, -7, 1});
}

TEST(CoordinateSystemTest, ConcatenatedTransformStaysLive) {
  CoordinateSystem cs;
  auto jaw = vtkSmartPointer<vtkTransform>::New();
  cs.Concatenate(jaw);
  // Moved only after it was concatenated, so the result is right only if the jaw transform is
  // referenced and not copied.
  jaw->Translate(0, 0, 4);
  CVector3d out;
  cs.UpdateTransform();
  cs.TransformPoint({1, 1, 1}, out);
  ExpectNear(out, {1, 1, 5});
}
