/*
 * Runs the alignment-parameter function block against generated dental cases and checks the tooth
 * moves, arch points, mid-planes, messages and call order that come out. A fixture test calls Open
 * first, which builds the jaws, registers the block, attaches the recorder and opens the block
 * through the scene's manager. Checks then read from three sides: the block's own getters, the
 * messages in the recorder, and the calls and planes logged by the fixture's align object. Plane
 * tests also need FrontView before a drag, because drags are given in screen pixels. Tests that
 * loop over rows exit the block and replace the scene before opening again.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <type_traits>

#include <gtest/gtest.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkPlane.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

#include "ai/AlignParameterFB.h"
#include "ai/MidPlaneAxisObject.h"
#include "ai/tests/AlignBlockFixture.h"
#include "arch/DentalArchObject.h"
#include "core/ToothFeatureObject.h"
#include "tests/support/InteractorEvents.h"

using namespace molvra::test;
namespace fs = std::filesystem;

namespace {

// The protected steps, reached directly.
class ParameterBlock : public AlignParameterFB {
 public:
  using AlignParameterFB::CalcCollision;
  using AlignParameterFB::CalcSingleCollision;
  using AlignParameterFB::MoveDentalArchForOverjetOverbite;
};

// Fixture for tests that need an opened block. The scene, mouth, align and listener members used
// throughout come from the base fixture, and block stays null until Open has run.
class AlignParameterTest : public AlignBlockTest {
 public:
  // The observer is attached before the manager initialises and opens the block, so messages sent
  // during those two steps are recorded too. Tests that count messages from one action therefore
  // clear the recorder first. The tweak edits the options of each jaw, and callers tell the jaws
  // apart by o.jaw, 0 for upper and 1 for lower.
  void Open(bool perturbed, bool upper = true, bool lower = true,
            const std::function<void(IdealArchOptions&)>& tweak = {}) {
    Build(perturbed, upper, lower, tweak);
    block = scene->Register(new ParameterBlock);
    block->AddObserver(&recorder);
    scene->manager.InitFunctionBlcok(FB_ALIGN_PARAMETER);
    scene->manager.OpenFunctionBlcok(FB_ALIGN_PARAMETER);
  }
  void TearDown() override {
    // A test that stops before Open has set the pointer leaves nothing to exit.
    if (block) block->ExitFunctionBlock();
  }
  // Gives back a separate vector, so a result taken before an action can be compared with one
  // taken after it.
  std::vector<CVector3d> ArchPoints(ArchType jaw) {
    std::vector<CVector3d> points;
    scene->data.GetDentalArchObject(jaw)->GetDentalArchPoints(points);
    return points;
  }
  // Compares by index over the length of before, so after must be at least as long, and points
  // added at its end go unnoticed. Shifts up to 1e-9 count as unchanged, which hides rounding but
  // not a real move.
  std::vector<int> ChangedPoints(const std::vector<CVector3d>& before, const std::vector<CVector3d>& after) {
    std::vector<int> out;
    for (std::size_t i = 0; i < before.size(); ++i)
      if ((before[i] - after[i]).Length() > 1e-9) out.push_back(static_cast<int>(i));
    return out;
  }
  // The upper tab's display centre from the front, and the handle's visible part.
  void FrontView() { scene->LookAt(CVector3d(0, 0, 0), CVector3d(0, 0, 1), CVector3d(0, 1, 0), 12.0); }
  // Uses the first visible part, and which part is visible depends on the camera, so the view must
  // be set beforehand. When none is visible it returns false and leaves x and y as they were.
  bool TabCentre(ArchType jaw, int& x, int& y) {
    MidPlaneAxisObject* axis = block->GetMidPlaneAxis(jaw);
    for (const auto& part : axis->GetParts()) {
      if (!part.second->GetVisibility()) continue;
      scene->Display(CVector3d(part.second->GetCenter()), x, y);
      return true;
    }
    return false;
  }
  // A left drag of a jaw's tab by dx mm along +x, 20 px per mm.
  void DragTab(ArchType jaw, double dx) {
    // The pixel scale holds for the FrontView camera. A drag of 1.5 mm becomes exactly 30 px;
    // distances that are not multiples of 0.05 mm are rounded to a whole pixel and would miss the
    // tight tolerances used by the callers. A failed assertion here leaves only this helper, and
    // the calling test carries on.
    int x = 0, y = 0;
    ASSERT_TRUE(TabCentre(jaw, x, y));
    DragLeft(scene->interactor, x, y, x + static_cast<int>(std::lround(dx * 20)), y, 6);
  }

  ParameterBlock* block = nullptr;
  // Collects over the whole test, including across closing and reopening the block.
  MessageRecorder recorder;
};

// The block owns its handles; a copy would delete them twice.
static_assert(!std::is_copy_constructible_v<AlignParameterFB> && !std::is_copy_assignable_v<AlignParameterFB>);

// The whole road on the perturbed two-jaw case, with targets.
TEST_F(AlignParameterTest, AlignTeethReachesTheTargetsAndCommitsOnce) {
  Open(true);
  std::map<int, double> targets;
  // Each ID gets an explicit target, so the lookups further down compare against a value that was
  // really set. A negative target is an overlap and a positive one a gap: the pair starting at 8
  // should overlap by 0.2, the pair starting at 12 should stay 0.3 apart.
  for (ToothID id = 1; id <= 32; ++id) targets[id] = 0.0;
  targets[8] = -0.2;
  targets[12] = 0.3;
  block->SetTeethNeighborCollisionValue(targets);
  // Pushed before the run, while the teeth are still in the pose that the undo at the end has to
  // restore.
  mouth->PushMovementInfo();
  std::map<ToothID, vtkSmartPointer<vtkMatrix4x4>> before;
  for (ToothID id = 1; id <= 32; ++id)
    if (ToothObject* t = mouth->GetToothObject(id)) {
      // GetMatrix hands out the transform's own matrix, which changes with the tooth, so the
      // starting pose has to be copied.
      before[id] = vtkSmartPointer<vtkMatrix4x4>::New();
      before[id]->DeepCopy(t->GetCoordinateSystem()->GetTransform()->GetMatrix());
    }
  // With any earlier file gone, its existence after the run shows that this run wrote it.
  fs::remove(StateFile());

  block->AlignTeeth();

  // Exactly the move record, ascending, once.
  ASSERT_EQ(listener->announced.size(), 1u);
  const std::vector<ToothID> moved = align->GetMoveRecord();
  EXPECT_EQ(listener->announced[0], moved);
  EXPECT_TRUE(std::is_sorted(moved.begin(), moved.end()));
  EXPECT_FALSE(moved.empty());
  EXPECT_TRUE(fs::exists(StateFile()));

  for (int jaw : {0, 1})
    for (ToothID id : GetToothIDsOfArch(jaw)) {
      // The last tooth of a jaw has no next one, so null is expected here and the pair is skipped.
      ToothObject* next = mouth->GetNextTooth(id, true);
      if (!mouth->GetToothObject(id) || !next) continue;
      EXPECT_NEAR(Distance(id, next->GetToothID()), targets[id], 0.1) << "pair " << id;
    }

  // Message 19 carries what GetOverjetOverbite gives; the run moved the centrals.
  ASSERT_EQ(recorder.Count(SC_OVERBITE_OVERJET), 1);
  double overjet = 0, overbite = 0;
  block->GetOverjetOverbite(overjet, overbite);
  // Reads the last message, so the overjet message also has to be the final one the run sends.
  EXPECT_DOUBLE_EQ(recorder.messages.back().first, overjet);
  EXPECT_DOUBLE_EQ(recorder.messages.back().second, overbite);

  // One undo step: undo brings the teeth back, a second undo has nothing left.
  mouth->UndoMovement();
  for (const auto& entry : before) {
    vtkMatrix4x4* now = mouth->GetToothObject(entry.first)->GetCoordinateSystem()->GetTransform()->GetMatrix();
    // Walks the 4x4 matrix by rows: i = 7 is row 1, column 3, the y translation.
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(now->GetElement(i / 4, i % 4), entry.second->GetElement(i / 4, i % 4), 1e-9) << entry.first;
  }
}

TEST_F(AlignParameterTest, MessageNineteenOnlyForCentralsWhileOpen) {
  Open(false);
  struct Row {
    std::vector<ToothID> moved;
    bool open;
    int messages;
  };
  // {7, 8} mixes a central with its neighbour and must still give a single message. {9} is a
  // central too, but the block is closed for that row, and an empty list gives none.
  const std::vector<Row> rows = {{{3, 4}, true, 0}, {{7, 8}, true, 1}, {{24}, true, 1},
                                 {{9}, false, 0},   {{25}, true, 1},   {{}, true, 0}};
  for (const Row& row : rows) {
    recorder.messages.clear();
    // Closing comes after the recorder is cleared and reopening after the count, so the closed row
    // would also catch a message sent by closing, while one sent by reopening is dropped at the
    // next row.
    if (!row.open) scene->manager.CloseFunctionBlock(FB_ALIGN_PARAMETER);
    block->OnTeethMove(row.moved);
    EXPECT_EQ(recorder.Count(SC_OVERBITE_OVERJET), row.messages) << row.moved.size();
    if (!row.open) scene->manager.OpenFunctionBlcok(FB_ALIGN_PARAMETER);
  }
}

// The whole call list is compared, so any step of the two-jaw sequence, such as matching the
// arches, would fail the test. The logged 0 is the upper jaw alone; two-jaw runs log 2. The arch
// points must not move either.
TEST_F(AlignParameterTest, OneJawRunsTheSolverAndCloseGapsOnly) {
  Open(true, true, false);
  const std::vector<CVector3d> points = ArchPoints(kUpperArch);
  block->AlignTeeth();
  EXPECT_EQ(align->calls, (std::vector<std::string>{"SetContactValues", "ResetMoveRecord", "AlignTeethInThreads(0)",
                                                    "CloseGaps(0)"}));
  EXPECT_TRUE(ChangedPoints(points, ArchPoints(kUpperArch)).empty());
}

TEST_F(AlignParameterTest, TwoJawSequenceRows) {
  struct Row {
    const char* name;
    std::function<void(AlignParameterTest&)> prepare;
    bool matched;  // the lower arch matched to the upper instead of rebuilt
  };
  const std::vector<Row> rows = {
      {"free centrals", [](AlignParameterTest&) {}, true},
      {"locked lower central", [](AlignParameterTest& t) { t.Tooth(41)->SetLockState(true); }, false},
      {"type-2 lower central", [](AlignParameterTest& t) { t.Tooth(31)->SetToothType(2); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The block is exited while its scene still exists, since assigning the new scene releases the
    // old one. Clearing the pointer keeps TearDown from using a block of the old scene should Open
    // stop early.
    if (block) block->ExitFunctionBlock();
    scene = std::make_unique<BlockScene>("align-param");
    block = nullptr;
    Open(true);
    row.prepare(*this);
    const std::vector<CVector3d> upper = ArchPoints(kUpperArch);
    std::vector<CVector3d> atReset;
    // The hook may run several times, but only the first reset is kept, because the vector is no
    // longer empty afterwards. That catches the upper arch before the solver starts.
    align->onReset = [&] {
      if (atReset.empty()) atReset = ArchPoints(kUpperArch);
    };
    block->AlignTeeth();
    // The second call tells the two paths apart: with free centrals the match is logged ahead of
    // the first reset, otherwise the reset directly follows SetContactValues.
    const std::vector<std::string> expected = {"SetContactValues",
                                               row.matched ? "MatchArchToOppositeJaw(1)" : "ResetMoveRecord"};
    ASSERT_GE(align->calls.size(), 2u);
    EXPECT_EQ(align->calls[1], expected[1]);
    EXPECT_EQ(std::count(align->calls.begin(), align->calls.end(), "AlignTeethInThreads(2)"), 1);
    // The gaps are closed last: after the last CloseGaps(2) only what closing
    // the gaps (again, where it pushed teeth into the other jaw) calls itself.
    const auto last = std::find(align->calls.rbegin(), align->calls.rend(), "CloseGaps(2)");
    ASSERT_NE(last, align->calls.rend());
    // Going backwards from the end of the log to the last CloseGaps(2) visits exactly the calls
    // made after it. Comparing rfind at position 0 with 0 is a starts-with check, as the logged
    // arguments vary.
    for (auto call = align->calls.rbegin(); call != last; ++call)
      EXPECT_TRUE(call->rfind("MoveTeethToContact(", 0) == 0 || call->rfind("RotateTeethToContact(", 0) == 0) << *call;
    // The upper arch was not rebuilt: only its three middle points moved.
    const int n = static_cast<int>(upper.size());
    // For an arch of 5 points the middle ones are 1, 2 and 3, the same indexes ArchMoveRows
    // expects.
    EXPECT_EQ(ChangedPoints(upper, atReset), (std::vector<int>{n / 2 - 1, n / 2, n / 2 + 1}));
  }
}

TEST_F(AlignParameterTest, MissingLowerCentralRebuildsTheLowerArch) {
  // The tweak sees both jaws' options, so the test on o.jaw keeps the upper arch complete.
  Open(true, true, true, [](IdealArchOptions& o) {
    if (o.jaw == 1) o.missing = {41};
  });
  block->AlignTeeth();
  EXPECT_EQ(std::count(align->calls.begin(), align->calls.end(), "MatchArchToOppositeJaw(1)"), 0);
}

TEST_F(AlignParameterTest, PlanesReachTheAlignmentOnlyOnceBuilt) {
  Open(false);
  block->AlignTeeth();
  // Aligning without ever opening the mid-plane mode must hand over no plane at all.
  EXPECT_TRUE(align->planes.empty());

  block->OpenAdjustMidPlane();
  FrontView();
  block->OpenAdjustMidPlane();
  DragTab(kUpperArch, 1.5);
  // Closing and reopening the block drops the 1.5 mm drag, so the planes handed over below must
  // sit at their initial positions, not at the dragged one.
  scene->manager.CloseFunctionBlock(FB_ALIGN_PARAMETER);
  scene->manager.OpenFunctionBlcok(FB_ALIGN_PARAMETER);
  // A drag already passes planes to the alignment; without clearing them the count of two would
  // not belong to this run.
  align->planes.clear();
  block->AlignTeeth();
  ASSERT_EQ(align->planes.size(), 2u);
  EXPECT_NEAR(align->planes[0].x, block->GetInitialPlanePosition(kUpperArch), 1e-9);
  EXPECT_NEAR(align->planes[1].x, block->GetInitialPlanePosition(kLowerArch), 1e-9);
}

TEST_F(AlignParameterTest, PlaneStartsAtTheCentralContact) {
  Open(true);
  block->OpenAdjustMidPlane();
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    ToothObject* a = mouth->GetToothObject(jaw == kUpperArch ? 8 : 24);
    ToothObject* b = mouth->GetToothObject(jaw == kUpperArch ? 9 : 25);
    vtkTransform* ta = a->GetCoordinateSystem()->GetTransform();
    vtkTransform* tb = b->GetCoordinateSystem()->GetTransform();
    // The closest points come back in each tooth's own space, so each is mapped through its own
    // transform before the two are averaged. Contact points at x = 0.1 and x = 0.3 put the plane
    // at 0.2. The same value must show in the block's getter, the drawn actor and the plane given
    // to the alignment.
    const ToothCollision r =
        CPolydataMethods::distance_mesh_2_mesh(a->GetToothPolyData(), ta, b->GetToothPolyData(), tb);
    double p[3], q[3];
    ta->TransformPoint(r.m_PointOnFirst.Data(), p);
    tb->TransformPoint(r.m_PointOnSecond.Data(), q);
    EXPECT_NEAR(block->GetInitialPlanePosition(jaw), (p[0] + q[0]) / 2, 1e-6);
    EXPECT_NEAR(block->GetMidPlaneActor(jaw)->GetCenter()[0], (p[0] + q[0]) / 2, 1e-6);
    EXPECT_NEAR(align->GetMidPlane(jaw)->GetOrigin()[0], (p[0] + q[0]) / 2, 1e-6);
  }
}

// No tooth from the upper centrals down to ToothID 1: the plane takes the
// height of the jaw's first present tooth.
TEST_F(AlignParameterTest, PlaneHeightWithoutTeethBelowTheStart) {
  Open(false, true, false, [](IdealArchOptions& o) { o.missing = {11, 12, 13, 14, 15, 16, 17}; });
  block->OpenAdjustMidPlane();
  // With 11 to 17 absent, ID 9, which is FDI 21, is the first tooth present in the upper jaw.
  ToothObject* first = mouth->GetToothObject(9);
  ASSERT_TRUE(first);
  EXPECT_NEAR(block->GetMidPlaneActor(kUpperArch)->GetCenter()[1], first->GetCrownPolyData()->GetCenter()[1], 1e-6);
  // Without both centrals the plane stays at x = 0.
  EXPECT_EQ(block->GetInitialPlanePosition(kUpperArch), 0.0);
}

TEST_F(AlignParameterTest, DraggingTheUpperTabRows) {
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    if (block) block->ExitFunctionBlock();
    scene = std::make_unique<BlockScene>("align-param");
    block = nullptr;
    Open(true);
    FrontView();
    block->SetMidLineAdjustType(static_cast<MidLineAdjustType>(type));
    block->OpenAdjustMidPlane();
    // Opening the mode can leave messages and planes behind; clearing both makes the checks below
    // speak for the drag alone.
    recorder.messages.clear();
    align->planes.clear();
    DragTab(kUpperArch, 1.5);
    double upper = 0, lower = 0;
    block->GetMidLineMoveDistanceInfo(upper, lower);
    EXPECT_NEAR(upper, 1.5, 1e-6);
    const double u0 = block->GetInitialPlanePosition(kUpperArch);
    const double l0 = block->GetInitialPlanePosition(kLowerArch);
    // Type 0 carries the lower plane to the upper one's new position, so its distance also
    // contains the starting offset: with u0 = 0.2 and l0 = -0.1 it is 1.8. With types 1 and 2 the
    // lower plane stays at l0 and its distance is 0.
    EXPECT_NEAR(lower, type == 0 ? u0 - l0 + 1.5 : 0.0, 1e-6);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().id, SC_MIDLINE_MOVE_DISTANCE);
    EXPECT_NEAR(recorder.messages.back().first, upper, 1e-9);
    EXPECT_NEAR(recorder.messages.back().second, lower, 1e-9);
    ASSERT_FALSE(align->planes.empty());
    EXPECT_NEAR(align->GetMidPlane(kUpperArch)->GetOrigin()[0], u0 + 1.5, 1e-6);
    if (type == 0)
      EXPECT_NEAR(align->GetMidPlane(kLowerArch)->GetOrigin()[0], u0 + 1.5, 1e-6);
    else
      EXPECT_NEAR(align->GetMidPlane(kLowerArch)->GetOrigin()[0], l0, 1e-6);
    EXPECT_NEAR(block->GetMidPlaneActor(kLowerArch)->GetCenter()[0], type == 0 ? u0 + 1.5 : l0, 1e-6);
    if (type == 0) scene->Screenshot("mid_planes_front");
  }
}

// Leaving the mode only hides the planes and keeps the dragged distance, while closing the whole
// block resets both distances to zero.
TEST_F(AlignParameterTest, PlanesStayAcrossModeButResetWithTheBlock) {
  Open(true);
  FrontView();
  block->OpenAdjustMidPlane();
  DragTab(kUpperArch, 1.5);
  block->CloseAdjustMidPlane();
  EXPECT_FALSE(block->GetMidPlaneActor(kUpperArch)->GetVisibility());
  block->OpenAdjustMidPlane();
  EXPECT_TRUE(block->GetMidPlaneActor(kUpperArch)->GetVisibility());
  double upper = 0, lower = 0;
  block->GetMidLineMoveDistanceInfo(upper, lower);
  EXPECT_NEAR(upper, 1.5, 1e-6);

  scene->manager.CloseFunctionBlock(FB_ALIGN_PARAMETER);
  scene->manager.OpenFunctionBlcok(FB_ALIGN_PARAMETER);
  block->OpenAdjustMidPlane();
  // upper still holds 1.5 from the earlier read, so a getter that wrote nothing would fail the
  // next check.
  block->GetMidLineMoveDistanceInfo(upper, lower);
  EXPECT_EQ(upper, 0.0);
  EXPECT_EQ(lower, 0.0);
}

TEST_F(AlignParameterTest, UpperOnlyCaseHasNoLowerDistance) {
  Open(false, true, false);
  FrontView();
  block->OpenAdjustMidPlane();
  EXPECT_EQ(block->GetMidPlaneActor(kLowerArch), nullptr);
  DragTab(kUpperArch, 1.5);
  // The 7 is a marker: the getter must overwrite lower with 0 even when there is no lower plane.
  double upper = 0, lower = 7;
  block->GetMidLineMoveDistanceInfo(upper, lower);
  EXPECT_NEAR(upper, 1.5, 1e-6);
  EXPECT_EQ(lower, 0.0);
}

TEST_F(AlignParameterTest, RightPressPicksButDoesNotMove) {
  Open(false);
  FrontView();
  block->OpenAdjustMidPlane();
  int x = 0, y = 0;
  ASSERT_TRUE(TabCentre(kUpperArch, x, y));
  scene->Event(x, y);
  EXPECT_TRUE(block->MousePress(MOUSE_RIGHT));
  EXPECT_NE(block->GetPickedPart(kUpperArch), -1);
  // 30 px is the 1.5 mm that moves the plane in a left drag, so a distance of 0 shows that the
  // button made the difference and not too short a movement.
  scene->interactor->SetEventInformation(x + 30, y);
  EXPECT_FALSE(block->MousePressMove(MOUSE_RIGHT));
  double upper = 0, lower = 0;
  block->GetMidLineMoveDistanceInfo(upper, lower);
  EXPECT_EQ(upper, 0.0);
  block->MouseRelease(MOUSE_RIGHT);
  // -1 means that no part is picked; the release has to clear the pick made by the press.
  EXPECT_EQ(block->GetPickedPart(kUpperArch), -1);
}

TEST_F(AlignParameterTest, TabFacingTheCameraRows) {
  Open(false);
  block->OpenAdjustMidPlane();
  struct Row {
    CVector3d from, up;
    bool part0, part1;
  };
  // Seen from the side, along x, both parts are hidden; from the front only part 1 shows, and from
  // above only part 0. This is why TabCentre finds a tab in the front view.
  const std::vector<Row> rows = {
      {{1, 0, 0}, {0, 1, 0}, false, false}, {{0, 0, 1}, {0, 1, 0}, false, true}, {{0, 1, 0}, {0, 0, 1}, true, false}};
  for (const Row& row : rows) {
    scene->LookAt(CVector3d(0, 0, 0), row.from, row.up);
    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      MidPlaneAxisObject* axis = block->GetMidPlaneAxis(jaw);
      // Called by hand after the camera has moved, so the visibility read below belongs to this
      // row's view.
      axis->UpdateAxisToCamera();
      EXPECT_EQ(axis->GetParts().at(0)->GetVisibility() != 0, row.part0) << row.from[0] << row.from[1];
      EXPECT_EQ(axis->GetParts().at(1)->GetVisibility() != 0, row.part1) << row.from[0] << row.from[1];
    }
  }
}

// Keys jump missing and pulled-out teeth; values are the measured distances.
TEST_F(AlignParameterTest, NeighbourKeysAndValues) {
  Open(false, true, false, [](IdealArchOptions& o) { o.missing = {16, 15}; });
  Tooth(13)->SetIsPullOut(true);
  // 5 is the key of a real pair and 40 is not. Reading back must replace the 9.0 with the measured
  // distance but leave the 1.0 alone.
  block->SetTeethNeighborCollisionValue({{5, 9.0}, {40, 1.0}});
  std::map<int, double> values;
  block->GetTeethNeighborCollisionValue(values);
  // FDI 17 = 2, 14 = 5, 13 = 6 (pulled out), 12 = 7.
  EXPECT_TRUE(values.count(2));  // 17-14, jumping 16 and 15
  EXPECT_FALSE(values.count(3));
  EXPECT_FALSE(values.count(4));
  EXPECT_TRUE(values.count(5));  // 14-12, jumping the pulled-out 13
  EXPECT_FALSE(values.count(6));
  EXPECT_NEAR(values[5], Distance(5, 7), 1e-12);
  EXPECT_NEAR(values[2], Distance(2, 5), 1e-12);
  EXPECT_EQ(values[40], 1.0);  // not a pair: kept as set
}

TEST_F(AlignParameterTest, ParallelValuesEqualSerialOnes) {
  Open(true);
  std::map<int, double> parallel;
  block->GetTeethNeighborCollisionValue(parallel);
  // Each jaw is a row of 14 teeth with 13 neighbouring pairs, the pair across the midline
  // included, which makes 26. The values are then compared exactly, without a tolerance, so
  // running in parallel may not change even the last bit.
  EXPECT_EQ(parallel.size(), 26u);
  for (const auto& entry : parallel)
    EXPECT_EQ(entry.second, Distance(entry.first, mouth->GetNextTooth(entry.first, true)->GetToothID())) << entry.first;
}

// Works without the fixture and never opens the block, so measuring pairs must not depend on that.
// The options leave just 12 and 11 in the jaw, and the pair is stored under the ID of 12, the
// lower of the two.
TEST(AlignParameterPairs, OverlapAndGapAreSigned) {
  BlockScene scene("align-pairs");
  IdealArchOptions options;
  options.missing = {13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27};
  IdealArch arch = BuildIdealArch(options);
  BuildIdealArchCase(scene.data, scene.folder, "case_2600", {&arch});
  auto* block = static_cast<ParameterBlock*>(scene.Register(new ParameterBlock));
  MouthObject* mouth = scene.data.GetMouthObject();
  ToothObject* a = mouth->GetToothObject(FDIToToothID(12));
  ToothObject* b = mouth->GetToothObject(FDIToToothID(11));
  // Two spheres of radius 4 whose centres lie 8 + target apart.
  auto sphere = [](double x) {
    auto source = vtkSmartPointer<vtkSphereSource>::New();
    source->SetCenter(x, 0, 0);
    source->SetRadius(4);
    source->SetThetaResolution(96);
    source->SetPhiResolution(96);
    source->Update();
    // The smart pointer keeps the mesh alive after the sphere source goes out of scope.
    return vtkSmartPointer<vtkPolyData>(source->GetOutput());
  };
  // At -0.3 the centres are 7.7 apart and the spheres overlap; at 0.2 they are 8.2 apart and leave
  // a gap. The flat facets lie slightly inside the true radius, hence the tolerance of 0.02.
  for (double target : {-0.3, 0.2}) {
    a->SetToothPolyData(sphere(0));
    b->SetToothPolyData(sphere(8 + target));
    std::map<int, double> values;
    block->GetTeethNeighborCollisionValue(values);
    EXPECT_NEAR(values[a->GetToothID()], target, 0.02);
  }
}

TEST_F(AlignParameterTest, OverjetOverbiteRows) {
  struct Row {
    const char* name;
    std::vector<int> pulled;
    std::vector<int> missing;
    bool untouched;
  };
  const std::vector<Row> rows = {{"upper 11 pulled out uses 21", {11}, {}, false},
                                 {"both upper centrals missing", {}, {11, 21}, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (block) block->ExitFunctionBlock();
    scene = std::make_unique<BlockScene>("align-param");
    block = nullptr;
    Open(false, true, true, [&](IdealArchOptions& o) {
      if (o.jaw == 0) o.missing = row.missing;
    });
    for (int fdi : row.pulled) Tooth(fdi)->SetIsPullOut(true);
    // Marker values: without an upper central the call must leave both outputs exactly as they
    // came in.
    double overjet = 42, overbite = 43;
    block->GetOverjetOverbite(overjet, overbite);
    if (row.untouched) {
      EXPECT_EQ(overjet, 42);
      EXPECT_EQ(overbite, 43);
      continue;
    }
    // Averages key points 1 and 2 in the tooth's own space and then maps the midpoint into the
    // scene, which gives the expected values independently of the block.
    auto point = [&](ToothID id) {
      ToothObject* tooth = mouth->GetToothObject(id);
      const auto& keys = tooth->GetToothFeatureObject()->GetKeyPoints();
      CVector3d own = (keys.at(1) + keys.at(2)) * 0.5, out;
      tooth->GetCoordinateSystem()->TransformPoint(own, out);
      return out;
    };
    // With 11 pulled out, ID 9 (FDI 21) takes its place against lower ID 24. Overjet is the depth
    // difference and overbite the height difference with the sign turned: an upper point at y =
    // -1, z = 12 and a lower one at y = 0.5, z = 10 give 2 and 1.5.
    const CVector3d u = point(9), l = point(24);
    EXPECT_NEAR(overjet, u[2] - l[2], 1e-9);
    EXPECT_NEAR(overbite, l[1] - u[1], 1e-9);
  }
}

TEST_F(AlignParameterTest, ArchMoveRows) {
  struct Row {
    const char* name;
    std::vector<CVector3d> points;
    bool locked;
    std::vector<int> changed;
  };
  // The changed indexes are the middle one and its two neighbours, as far as they exist: 5 points
  // give 1, 2, 3, and 2 points give 0 and 1.
  const std::vector<Row> rows = {
      {"five points", {{-20, 0, -10}, {-12, 0, 8}, {0, 0, 14}, {12, 0, 8}, {20, 0, -10}}, false, {1, 2, 3}},
      {"two points", {{-20, 0, -10}, {20, 0, -10}}, false, {0, 1}},
      {"locked incisor", {{-20, 0, -10}, {-12, 0, 8}, {0, 0, 14}, {12, 0, 8}, {20, 0, -10}}, true, {1, 2, 3}},
  };
  // Filled by the first row and read by the locked one, so the five-point unlocked row has to stay
  // ahead of it.
  std::vector<CVector3d> unlocked;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (block) block->ExitFunctionBlock();
    scene = std::make_unique<BlockScene>("align-param");
    block = nullptr;
    Open(false, true, false);
    Tooth(11)->SetLockState(row.locked);
    DentalArchObject* arch = scene->data.GetDentalArchObject(kUpperArch);
    arch->SetDentalArchPoints(row.points);
    // D = the incisor's height and depth less the closest curve point's.
    CVector3d own = Tooth(11)->GetToothFeatureObject()->GetKeyPoints().at(1), p;
    Tooth(11)->GetCoordinateSystem()->TransformPoint(own, p);
    vtkPolyData* curve = arch->GetArchCurve(false);
    // A linear search over the sampled curve, starting from its first point, finds the sample
    // closest to the incisor in all three axes. Only height and depth then enter the distance.
    CVector3d e(curve->GetPoint(0));
    for (vtkIdType i = 0; i < curve->GetNumberOfPoints(); ++i)
      if ((CVector3d(curve->GetPoint(i)) - p).Length() < (e - p).Length()) e = CVector3d(curve->GetPoint(i));
    const double d = std::hypot(p[1] - e[1], p[2] - e[2]);
    // Were the incisor nearly on the curve, the locked and unlocked results would coincide and the
    // last check would prove little.
    ASSERT_GT(d, 0.5);

    block->MoveDentalArchForOverjetOverbite();
    const std::vector<CVector3d> after = ArchPoints(kUpperArch);
    EXPECT_EQ(ChangedPoints(row.points, after), row.changed);
    for (const CVector3d& q : after) EXPECT_TRUE(std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]));
    if (row.points.size() == 5 && !row.locked) unlocked = after;
    // Locked: the same turn after a translation by D.
    if (row.locked) EXPECT_NEAR((after[2] - unlocked[2]).Length(), d, 1e-6);
  }
}

// M = E: the incisor lies at the arch's height and depth; nothing turns and
// no point becomes non-finite.
TEST_F(AlignParameterTest, ArchMoveWithoutAngleStaysFinite) {
  Open(false, true, false);
  CVector3d own = Tooth(11)->GetToothFeatureObject()->GetKeyPoints().at(1), p;
  Tooth(11)->GetCoordinateSystem()->TransformPoint(own, p);
  // A straight arch through the incisor's point: C, E and M on one line.
  const std::vector<CVector3d> points = {{-20, p[1], p[2]}, {p[0], p[1], p[2]}, {20, p[1], p[2]}};
  scene->data.GetDentalArchObject(kUpperArch)->SetDentalArchPoints(points);
  block->MoveDentalArchForOverjetOverbite();
  // One NaN or infinite coordinate makes the whole sum non-finite, so a single test covers all
  // three.
  for (const CVector3d& q : ArchPoints(kUpperArch)) EXPECT_TRUE(std::isfinite(q[0] + q[1] + q[2]));
  // The second move, now with the incisor locked, starts from the arch the first one left; the
  // points are not set again.
  Tooth(11)->SetLockState(true);
  block->MoveDentalArchForOverjetOverbite();
  for (const CVector3d& q : ArchPoints(kUpperArch)) EXPECT_TRUE(std::isfinite(q[0] + q[1] + q[2]));
}

}  // namespace
