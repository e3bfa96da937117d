/*
 * Feeds distances, angles and step sizes to the block as text and reads the resulting pose back as
 * numbers. A typed value is the wanted total, so the block moves the tooth by the difference from
 * where it stands; a call without text moves by one step. An accepted typed move takes one
 * sequence number and writes the state file. A text that cannot be used, or a tooth other than the
 * key tooth, must leave poses and history as they were.
 */
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "movement/MoveToothRedoUndoObject.h"
#include "movement/tests/MovementFixture.h"

using movement_test::MovementTest;

namespace {

// Returns the spin step, the translation step and the transparency, in this order, as the block
// prints them with six decimals.
std::vector<std::string> Steps(MoveToothFB& block) {
  std::vector<std::string> steps(3);
  block.GetToothMoveStep(steps[0], steps[1], steps[2]);
  return steps;
}

double Distance(const CVector3d& a, const CVector3d& b) { return (a - b).Length(); }

}  // namespace

TEST_F(MovementTest, TypedTipThenZeroKeepsTheOtherAngles) {
  Load();
  Select(11);
  block->RotateTooth(Frame(11)->GetAxis1(), 2.0);  // some torque to keep
  block->OnTeethMove({FDIToToothID(11)});
  const std::vector<double> start = Numbers(11);
  block->RotateToothWithInputAngle(11, TOOTH_MOVE_TIP, "5");
  std::vector<double> now = Numbers(11);
  EXPECT_NEAR(now[3], 5.0, 0.01);
  EXPECT_NEAR(now[4], start[4], 0.01);
  EXPECT_NEAR(now[5], start[5], 0.01);
  // Tooth number 0 stands for the selected tooth. The typed 0 is a target, so the tooth turns back
  // by the 5 degrees it has.
  block->RotateToothWithInputAngle(0, TOOTH_MOVE_TIP, "0");
  now = Numbers(11);
  EXPECT_NEAR(now[3], 0.0, 0.01);
  EXPECT_NEAR(now[4], start[4], 0.01);
}

TEST_F(MovementTest, RandomTypedAnglesReadBackInEveryQuadrant) {
  Load();
  // The seed is fixed, so a failing angle comes up again on the next run with the same standard
  // library.
  std::mt19937 random(28);
  std::uniform_real_distribution<double> angle(-20, 20);
  // One tooth from each quadrant, because the direction of the axes relative to the typed sign
  // differs between sides.
  for (int fdi : {14, 23, 35, 42}) {
    Select(fdi);
    for (int round = 0; round < 3; ++round) {
      for (ToothMoveType type : {TOOTH_MOVE_TIP, TOOTH_MOVE_TORQUE, TOOTH_MOVE_ROTATION}) {
        const double target = angle(random);
        SCOPED_TRACE(::testing::Message() << fdi << " type " << type << " target " << target);
        const std::vector<double> before = Numbers(fdi);
        block->RotateToothWithInputAngle(fdi, type, std::to_string(target));
        const std::vector<double> after = Numbers(fdi);
        // The move type doubles as the index of its angle, so tip, torque and rotation have to be
        // numbered 0, 1 and 2. The other two angles must keep the values they had just before this
        // call.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[3 + k], k == type ? target : before[3 + k], 0.05) << k;
      }
    }
    block->SelectSingleTooth(Actor(fdi));
  }
}

TEST_F(MovementTest, TypedDistanceIsTheWantedTotal) {
  Load();
  Select(11);
  block->TranslateToothWithInputDistance(11, TOOTH_MOVE_MESIAL, "1.5");
  const CVector3d first = Origin(11);
  EXPECT_NEAR(Numbers(11)[0], 1.5, 1e-9);
  // The total is already 1.5, so the difference to move is 0 and the tooth stays.
  block->TranslateToothWithInputDistance(11, TOOTH_MOVE_MESIAL, "1.5");
  EXPECT_NEAR(Distance(Origin(11), first), 0, 1e-12);
  // The sign of the type does not matter: the value is the wanted total.
  block->TranslateToothWithInputDistance(11, TOOTH_MOVE_DISTAL, "1.5");
  EXPECT_NEAR(Distance(Origin(11), first), 0, 1e-12);
  block->TranslateToothWithInputDistance(0, TOOTH_MOVE_INTRUSION, "-0.4");
  EXPECT_NEAR(Numbers(11)[2], -0.4, 1e-9);
  EXPECT_NEAR(Numbers(11)[0], 1.5, 1e-9);
}

TEST_F(MovementTest, StepOfAQuadrantTwoToothRunsAgainstItsFirstAxis) {
  Load();
  for (int fdi : {11, 21}) {
    Select(fdi);
    const CVector3d before = Origin(fdi);
    const double component = Numbers(fdi)[0];
    block->TranslateToothWithInputDistance(fdi, TOOTH_MOVE_MESIAL);
    // The first axis of 21 points away from mesial, so one step of 0.1 runs against it. The number
    // read back still grows by 0.1 for both teeth.
    const CVector3d expected = before + Frame(fdi)->GetAxis1() * (fdi == 21 ? -0.1 : 0.1);
    EXPECT_NEAR(Distance(Origin(fdi), expected), 0, 1e-12) << fdi;
    EXPECT_NEAR(Numbers(fdi)[0] - component, 0.1, 1e-9) << fdi;
    block->SelectSingleTooth(Actor(fdi));
  }
}

// A typed or stepped move that names another tooth than the key tooth
// changes nothing: no pose, no snapshot, no file.
TEST_F(MovementTest, MovesNamingAnotherThanTheKeyToothChangeNothing) {
  Load();
  Select(11);
  const auto poses = AllPoses();
  // The sequence number shows whether a snapshot was taken, even when no pose changed.
  const int sequence = MoveToothRedoUndoObject::GetNextSequenceNumber();
  block->TranslateToothWithInputDistance(12, TOOTH_MOVE_MESIAL);
  block->TranslateToothWithInputDistance(12, TOOTH_MOVE_BUCCAL, "1.0");
  block->RotateToothWithInputAngle(12, TOOTH_MOVE_TIP, "5");
  block->RotateToothWithInputAngle(99, TOOTH_MOVE_TIP, "5");
  EXPECT_EQ(AllPoses(), poses);
  EXPECT_EQ(MoveToothRedoUndoObject::GetNextSequenceNumber(), sequence);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(StateFile())));
  // The same in a group: a member is not the key tooth.
  block->SelectSingleTooth(Actor(11));
  // Tooth 11 is picked first and so becomes the key tooth; 12 is only a member.
  block->SelectGroupTeeth(Actor(11));
  block->SelectGroupTeeth(Actor(12));
  block->TranslateToothWithInputDistance(12, TOOTH_MOVE_MESIAL, "1.0");
  EXPECT_EQ(AllPoses(), poses);
  // The key tooth moves with its group.
  block->TranslateToothWithInputDistance(11, TOOTH_MOVE_MESIAL, "1.0");
  // Poses are stored from index 0 while ids start at 1, so tooth 12 with id 7 is at index 6.
  EXPECT_NE(Matrix(12), poses[FDIToToothID(12) - 1]);
  // Two teeth moved, but the group counts as one step in the history.
  EXPECT_EQ(MoveToothRedoUndoObject::GetNextSequenceNumber(), sequence + 1);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(StateFile())));
}

TEST_F(MovementTest, UnparsableTextsThrowAndChangeNothing) {
  Load();
  Select(11);
  // A value other than the starting 1.0 would reveal a failed call that falls back to the default.
  block->SetToothTransparency("0.5");
  struct Row {
    const char* text;
    bool outOfRange;
  };
  // 1e400 is beyond the largest double, about 1.8e308, and counts as out of range. The spellings
  // of nan and infinity do parse as numbers in the standard conversion, yet they are to be refused
  // as invalid.
  const Row rows[] = {{"abc", false}, {"", false},    {"1e400", true},      {"-1e400", true},
                      {"nan", false}, {"INF", false}, {"-infinity", false}, {"  NaN(1)", false}};
  const auto poses = AllPoses();
  const std::vector<std::string> steps = Steps(*block);
  const int sequence = MoveToothRedoUndoObject::GetNextSequenceNumber();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The calls hold the row by reference, so the list is built afresh for each row and used only
    // inside it.
    const std::vector<std::function<void()>> calls = {
        [&] { block->TranslateToothWithInputDistance(11, TOOTH_MOVE_MESIAL, row.text); },
        [&] { block->RotateToothWithInputAngle(11, TOOTH_MOVE_TIP, row.text); },
        [&] { block->SetToothSpiningStep(row.text); },
        [&] { block->SetToothTranslateStep(row.text); },
        [&] { block->SetToothTransparency(row.text); },
    };
    for (const auto& call : calls) {
      if (row.outOfRange) {
        EXPECT_THROW(call(), std::out_of_range);
      } else {
        EXPECT_THROW(call(), std::invalid_argument);
      }
    }
  }
  EXPECT_EQ(AllPoses(), poses);
  EXPECT_EQ(Steps(*block), steps);
  EXPECT_EQ(MoveToothRedoUndoObject::GetNextSequenceNumber(), sequence);
  // Leading blanks and trailing letters are accepted: the number at the front, 2.5, is taken and
  // not limited to 1.
  block->SetToothTransparency(" 2.5xyz");
  EXPECT_EQ(Steps(*block)[2], "2.500000");
}

TEST_F(MovementTest, StepSizes) {
  Load();
  EXPECT_EQ(Steps(*block), (std::vector<std::string>{"1.000000", "0.100000", "1.000000"}));
  struct Row {
    const char* spin;
    const char* translate;
    std::vector<std::string> steps;
  };
  // A negative step is replaced by 0.1 for the spin and 1.0 for the translation, which are not the
  // starting values of 1.0 and 0.1. Zero is kept as it is.
  const Row rows[] = {
      {"-2", "-2", {"0.100000", "1.000000", "1.000000"}},
      {"2.5", "0.25", {"2.500000", "0.250000", "1.000000"}},
      {"0", "0", {"0.000000", "0.000000", "1.000000"}},
  };
  for (const Row& row : rows) {
    block->SetToothSpiningStep(row.spin);
    block->SetToothTranslateStep(row.translate);
    EXPECT_EQ(Steps(*block), row.steps) << row.spin;
  }
  // A zero step moves nothing.
  Select(11);
  const CVector3d before = Origin(11);
  block->TranslateToothWithInputDistance(11, TOOTH_MOVE_MESIAL);
  block->TranslateToothWithInputDistance(11, TOOTH_MOVE_INTRUSION);
  // The distance must be exactly 0, with no tolerance, after both zero steps.
  EXPECT_EQ(Distance(Origin(11), before), 0);
}
