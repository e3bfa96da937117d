/*
 * Checks the six movement values that MoveToothFB reports for a tooth: three distances and three
 * angles. Most tests load a case, move a tooth or change one input, and read the result back as
 * raw numbers, as a record from CalculateToothMoveInfo or as the record list logged in
 * SC_TEETH_MOVE_INFO messages. The angles come from CalculateToothAngles, which needs an arch
 * curve and a usable occlusal plane. Where one of these is absent, the tests expect zero angles
 * while the distances go on working.
 */
#include <cmath>
#include <string>
#include <vector>

#include <vtkMatrix4x4.h>

#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/ToothFeatureObject.h"
#include "movement/tests/MovementFixture.h"

using movement_test::MovementTest;

namespace {

// The degree sign in UTF-8. It stays a constant of its own because a hex escape takes in each hex
// digit that follows: written in one literal, the suffix letters D and B would become part of the
// escape.
const std::string kDeg = "\xC2\xB0";

// The record of the tooth in the last message 13, or null.
const SingleToothMoveInfo* InLastJawList(const std::vector<movement_test::Message>& messages, int fdi) {
  // Searches from the newest message back, and the first one with the right id decides. A tooth
  // absent from that list gives null even if an older list holds it. The result points into
  // messages, so it is valid only until that vector is cleared or grows.
  for (auto m = messages.rbegin(); m != messages.rend(); ++m) {
    if (m->id != SC_TEETH_MOVE_INFO) continue;
    for (const SingleToothMoveInfo& info : m->infos)
      if (info.toothNumber == fdi) return &info;
    return nullptr;
  }
  return nullptr;
}

}  // namespace

TEST(MoveInfoToStringTest, TwoDecimalsHalfAwayFromZeroAndSuffixes) {
  struct Row {
    int index;
    double value;
    std::string plain, suffixed;
  };
  // 0.006 would round to 0.01 but is expected as 0.00, so small values drop to zero before
  // rounding, with the limit between 0.006 and 0.007. 0.125 is an exact binary tie and must go up
  // to 0.13, not to the even 0.12. With a suffix the letter replaces the sign, and zero or NaN
  // gets neither letter nor degree sign. Index 5 has its letters the other way round from index 3:
  // -5 reads D at index 3 but M at index 5.
  const Row rows[] = {
      {0, 0.004, "0.00", "0.00"},
      {0, 0.006, "0.00", "0.00"},
      {0, 0.007, "0.01", "0.01M"},
      {0, -0.007, "-0.01", "0.01D"},
      {0, 0.125, "0.13", "0.13M"},
      {0, -0.5, "-0.50", "0.50D"},
      {1, -0.3, "-0.30", "0.30L"},
      {1, 0.3, "0.30", "0.30B"},
      {2, -0.2, "-0.20", "0.20I"},
      {2, 0.2, "0.20", "0.20E"},
      {3, -5, "-5.00", "5.00" + kDeg + "D"},
      {3, 5, "5.00", "5.00" + kDeg + "M"},
      {4, -5, "-5.00", "5.00" + kDeg + "L"},
      {4, 5, "5.00", "5.00" + kDeg + "B"},
      {5, -5, "-5.00", "5.00" + kDeg + "M"},
      {5, 5, "5.00", "5.00" + kDeg + "D"},
      {3, 123456.789, "123456.79", "123456.79" + kDeg + "M"},
      {3, std::nan(""), "0.00", "0.00"},
  };
  for (const Row& row : rows) {
    double values[6] = {0, 0, 0, 0, 0, 0};
    values[row.index] = row.value;
    std::string plain[6], suffixed[6];
    MoveToothFB::MoveInfoToString(values, plain, false);
    MoveToothFB::MoveInfoToString(values, suffixed, true);
    EXPECT_EQ(plain[row.index], row.plain) << row.index << " " << row.value;
    EXPECT_EQ(suffixed[row.index], row.suffixed) << row.index << " " << row.value;
    for (int k = 0; k < 6; ++k)
      if (k != row.index) EXPECT_EQ(suffixed[k], "0.00");
  }
}

TEST_F(MovementTest, TranslationComponentsInEachToothsInitialAxes) {
  Load();
  Tooth(17)->SetIsPullOut(true);
  struct Row {
    int fdi;
    double along[3];  // distances along the tooth's initial axes 1, 2, 3
    double numbers[3];
    std::string texts[3], suffixed[3];
  };
  // The same 0.3 along axis 1 reads +0.30 (M) for 11 but -0.30 (D) for 21, since the sign of the
  // first number depends on the side of the jaw. Tooth 45 is not moved and must read zeros without
  // letters.
  const Row rows[] = {
      {11, {0.3, 0, 0}, {0.3, 0, 0}, {"0.30", "0.00", "0.00"}, {"0.30M", "0.00", "0.00"}},
      {21, {0.3, 0, 0}, {-0.3, 0, 0}, {"-0.30", "0.00", "0.00"}, {"0.30D", "0.00", "0.00"}},
      {36, {0, 0.5, -0.2}, {0, 0.5, -0.2}, {"0.00", "0.50", "-0.20"}, {"0.00", "0.50B", "0.20I"}},
      {45, {0, 0, 0}, {0, 0, 0}, {"0.00", "0.00", "0.00"}, {"0.00", "0.00", "0.00"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fdi);
    Select(row.fdi);
    CoordinateSystem* frame = Frame(row.fdi);
    // Copied before the first step, so that all moves of a row use the same directions.
    const CVector3d axes[3] = {frame->GetAxis1(), frame->GetAxis2(), frame->GetAxis3()};
    // Drops the messages of earlier rows, so that the list found below can only come from this
    // row.
    log.messages.clear();
    for (int k = 0; k < 3; ++k)
      if (row.along[k] != 0) EXPECT_TRUE(block->TranslateTooth(axes[k], row.along[k]));
    // The row without a move makes no TranslateTooth call, so the message is triggered by hand;
    // otherwise there would be no list to look in.
    if (row.along[0] == 0 && row.along[1] == 0 && row.along[2] == 0) block->OnTeethMove({FDIToToothID(row.fdi)});

    const std::vector<double> numbers = Numbers(row.fdi);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(numbers[k], row.numbers[k], 1e-9);
    for (int k = 3; k < 6; ++k) EXPECT_NEAR(numbers[k], 0, 1e-9);
    const SingleToothMoveInfo info = block->CalculateToothMoveInfo(FDIToToothID(row.fdi), false);
    EXPECT_EQ(info.toothNumber, row.fdi);
    EXPECT_EQ(info.mesioDistal, row.texts[0]);
    EXPECT_EQ(info.labialLingual, row.texts[1]);
    EXPECT_EQ(info.extrusionIntrusion, row.texts[2]);
    EXPECT_EQ(info.tip, "0.00");
    const SingleToothMoveInfo* listed = InLastJawList(log.messages, row.fdi);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->mesioDistal, row.suffixed[0]);
    EXPECT_EQ(listed->labialLingual, row.suffixed[1]);
    EXPECT_EQ(listed->extrusionIntrusion, row.suffixed[2]);
    // The pulled-out tooth reads zeros and is left out of its jaw's list.
    if (GetArchTypeOfTooth(FDIToToothID(row.fdi)) == kUpperArch) {
      // A null for 17 would also come from a missing list or one of the other jaw. Finding its
      // neighbour 16 rules that out.
      EXPECT_EQ(InLastJawList(log.messages, 17), nullptr);
      EXPECT_NE(InLastJawList(log.messages, 16), nullptr);
    }
    block->SelectSingleTooth(Actor(row.fdi));
  }
  EXPECT_EQ(Numbers(17), std::vector<double>(6, 0.0));

  // A jaw transform is no tooth movement.
  const std::vector<double> before = Numbers(11);
  mouth->GetArchObject(kUpperArch)->GetArchTransform()->Translate(3, -2, 1);
  mouth->GetArchObject(kUpperArch)->GetArchTransform()->RotateZ(10);
  mouth->GetArchObject(kUpperArch)->GetArchTransform()->Update();
  // Compared exactly, without a tolerance: the jaw transform must not enter the calculation at
  // all, not even as a rounding difference.
  EXPECT_EQ(Numbers(11), before);
}

TEST_F(MovementTest, RecordValuesFollowTheFieldOrderTorqueBeforeTip) {
  Load();
  Select(22);
  block->RotateTooth(Frame(22)->GetAxis2(), 3.0);  // tip
  block->RotateTooth(Frame(22)->GetAxis1(), 2.0);  // torque
  const std::vector<double> numbers = Numbers(22);
  const SingleToothMoveInfo info = block->CalculateToothMoveInfo(FDIToToothID(22), false);
  // Entry k is the place in Numbers() of record value k. Numbers() has tip at 3 and torque at 4,
  // the record has them swapped, so record value 3 is compared with number 4.
  const int order[6] = {0, 1, 2, 4, 3, 5};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(info.values[k], numbers[order[k]]) << k;
  EXPECT_NEAR(info.values[3], 2.0, 0.05);  // torque
  EXPECT_NEAR(info.values[4], 3.0, 0.05);  // tip
  // The two turns influence each other slightly, hence the tolerance of 0.05 above and the
  // comparison of only the first three characters here.
  EXPECT_EQ(info.tip.substr(0, 3), "3.0");
  SingleToothMoveInfo out;
  // A wrong number on purpose, to show that the overload with an output record overwrites what the
  // caller left in it.
  out.toothNumber = 99;
  block->CalculateToothMoveInfo(out, FDIToToothID(22), false);
  EXPECT_EQ(out.toothNumber, 22);
  EXPECT_EQ(out.torque, info.torque);
  EXPECT_EQ(block->CalculateToothMoveInfo(kNoTooth, true).toothNumber, 0);
}

// The tooth is turned once and measured twice, so a difference can come only from the chosen
// point. A point r away from the origin along axis 3 shifts by about r times sin 10, or 0.17 r,
// along axis 1.
TEST_F(MovementTest, RotateCentreKindChangesTheMeasuredPoint) {
  Load();
  Select(13);
  block->RotateTooth(Frame(13)->GetAxis2(), 10.0);
  const std::vector<double> atOrigin = Numbers(13);
  block->SetRotateCenterType(ROTATE_CENTER_EDGE);
  const std::vector<double> atEdge = Numbers(13);
  EXPECT_NEAR(atOrigin[0], 0, 1e-9);  // the origin is the centre of the turn
  EXPECT_GT(std::abs(atEdge[0] - atOrigin[0]), 0.1);
}

// A 5 degree turn about one axis of the angle frame changes one angle by 5,
// with the sign the quadrant rules give.
TEST_F(MovementTest, AnglesOfKnownTurnsPerQuadrant) {
  Load();
  struct Row {
    int fdi;
    int axis;   // 1 tip (about the frame's y), 0 torque (about x), 2 rotation (about z)
    int angle;  // 0 tip, 1 torque, 2 rotation
    double expected;
  };
  // The expected signs follow the FDI quadrants. Tip is negative on the right side (11, 41) and
  // positive on the left, torque is positive in the upper jaw and negative in the lower, and
  // rotation has the same sign in diagonally opposite quadrants. Axis and angle indices differ:
  // tip is axis 1 but angle 0, torque axis 0 but angle 1.
  const Row rows[] = {
      {11, 1, 0, -5}, {21, 1, 0, 5},  {31, 1, 0, 5},  {41, 1, 0, -5},  // tip
      {11, 0, 1, 5},  {21, 0, 1, 5},  {31, 0, 1, -5}, {41, 0, 1, -5},  // torque
      {11, 2, 2, 5},  {21, 2, 2, -5}, {31, 2, 2, 5},  {41, 2, 2, -5},  // rotation
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.fdi << " axis " << row.axis);
    const ToothID id = FDIToToothID(row.fdi);
    vtkSmartPointer<vtkTransform> frame = block->CalculateLocalCoordinateSysForToothAngles(id);
    ASSERT_NE(frame, nullptr);
    // The frame's axis in world terms.
    double local[3] = {0, 0, 0}, world[3];
    local[row.axis] = 1;
    // The frame's transform leads from world to local, so its inverse brings the unit axis back to
    // world. Inverse() changes the object it is called on, hence the separate transform.
    vtkNew<vtkTransform> back;
    back->SetMatrix(frame->GetMatrix());
    back->Inverse();
    back->TransformVector(local, world);
    const CVector3d o = Frame(row.fdi)->GetPoint(ROTATE_CENTER_ORIGIN);
    vtkNew<vtkTransform> pose;
    // With PostMultiply the steps apply in the order written: tooth origin to zero, turn, and
    // back. In the default order the turn would not be about the tooth's origin.
    pose->PostMultiply();
    pose->Translate((-o).Data());
    pose->RotateWXYZ(5, world);
    pose->Translate(o.Data());
    double angles[3], deltas[3];
    ASSERT_NE(block->CalculateToothAngles(id, false, angles, deltas, pose), nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(deltas[k], k == row.angle ? row.expected : 0.0, 0.01) << k;
    // The current pose is untouched by a measure of another pose.
    block->CalculateToothAngles(id, false, angles, deltas, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(deltas[k], 0, 1e-9);
  }
}

TEST_F(MovementTest, ReferenceModeOnAnUnmovedToothMakesTheDeltasZero) {
  Load();
  const ToothID id = FDIToToothID(33);
  ToothFeatureObject* feature = Tooth(33)->GetToothFeatureObject();
  // The deltas are taken against this stored direction: with 2 and 4 stored, the unmoved tooth
  // reads -2 and -4.
  feature->SetAngleReferenceDirection(CVector3d(2, 3, 4));
  double angles[3], deltas[3];
  block->CalculateToothAngles(id, false, angles, deltas, nullptr);
  EXPECT_NEAR(deltas[0], -2, 1e-9);
  EXPECT_NEAR(deltas[2], -4, 1e-9);
  // With true, the call stores the measured angles as the new reference, so the next measure of
  // the same pose gives zero deltas.
  ASSERT_NE(block->CalculateToothAngles(id, true, angles, deltas, nullptr), nullptr);
  const CVector3d stored = feature->GetAngleReferenceDirection();
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(stored[k], angles[k]);
  block->CalculateToothAngles(id, false, angles, deltas, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(deltas[k], 0, 1e-9);
}

TEST_F(MovementTest, EmptyReferenceCurveUsesThePersonalCurve) {
  molvra::test::MovementCaseOptions options;
  options.referenceCurve = false;
  Load(options);
  EXPECT_EQ(mouth->GetArchObject(kUpperArch)->GetDentalArchObject()->GetArchCurve(true)->GetNumberOfPoints(), 0);
  Select(11);
  block->RotateTooth(Frame(11)->GetAxis2(), 5.0);
  // Same value as with a reference curve: a 5 degree tip turn reads -5 in the quadrant of 11.
  EXPECT_NEAR(Numbers(11)[3], -5.0, 0.01);
}

TEST_F(MovementTest, WithoutAnArchCurveTheAnglesReadZero) {
  molvra::test::MovementCaseOptions options;
  options.archControlPoints = false;
  Load(options);
  Select(11);
  block->RotateTooth(Frame(11)->GetAxis2(), 5.0);
  block->TranslateTooth(Frame(11)->GetAxis1(), 0.4);
  // 42 is a marker: on failure the call returns null and leaves the caller's array as it was, so
  // callers must check the result before using the angles.
  double angles[3] = {42, 42, 42}, deltas[3] = {42, 42, 42};
  EXPECT_EQ(block->CalculateToothAngles(FDIToToothID(11), false, angles, deltas, nullptr), nullptr);
  EXPECT_EQ(angles[0], 42);
  const std::vector<double> numbers = Numbers(11);
  EXPECT_NEAR(numbers[0], 0.4, 1e-9);
  for (int k = 3; k < 6; ++k) EXPECT_EQ(numbers[k], 0);
  // The moves above also sent messages, and a failed angle calculation must not reach their
  // receivers as NaN or infinity.
  for (const auto& m : log.messages)
    for (const SingleToothMoveInfo& info : m.infos)
      for (double v : info.values) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(MovementTest, DegeneratePlaneNormalGivesNoAngleFrame) {
  molvra::test::MovementCaseOptions options;
  Load(options);
  // A file with a zero plane normal.
  molvra::test::WriteOcclusalPlaneFile(mouth->GetPatientPath(true), CVector3d(0, 0, 0), CVector3d());
  // The plane file was replaced after Load(), so it has to be read again before the zero normal
  // takes effect.
  mouth->LoadOcclusalPlaneData();
  double angles[3], deltas[3];
  EXPECT_EQ(block->CalculateToothAngles(FDIToToothID(11), false, angles, deltas, nullptr), nullptr);
  EXPECT_EQ(block->CalculateLocalCoordinateSysForToothAngles(FDIToToothID(11)), nullptr);
  const std::vector<double> numbers = Numbers(11);
  for (double v : numbers) EXPECT_EQ(v, 0);
}
