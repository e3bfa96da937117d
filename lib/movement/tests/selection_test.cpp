/*
 * Picks teeth singly and in groups and checks what follows: actor colours, the handle's place, the
 * mouth's own selection and the messages sent. Picks and moves enter through the block, while the
 * log collects its messages and the watcher counts moves and cancels. Picking is a toggle, so the
 * steps of a test build on each other and a repeated pick means a deselection. The log is cleared
 * just before a step whose messages are counted.
 */
#include <cmath>
#include <filesystem>
#include <vector>

#include <vtkNew.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

#include "core/ImageButtonObject.h"
#include "core/AxisObjectBase.h"
#include "core/ToothAxisObject.h"
#include "movement/tests/MovementFixture.h"

using movement_test::Message;
using movement_test::MovementTest;

namespace {

std::vector<double> Color(vtkActor* actor) {
  // The pointer leads into the property itself, so the values are copied out; a colour saved
  // earlier then survives a later change of the actor.
  double* c = actor->GetProperty()->GetColor();
  return {c[0], c[1], c[2]};
}

// These are compared with ==, without tolerance, so the red part has to be the very same double as
// the one set on the actor.
const std::vector<double> kCyan = {163.0 / 255.0, 1.0, 1.0};
const std::vector<double> kMagenta = {1.0, 0.0, 1.0};

bool AnyHandlePartVisible(ToothAxisObject* axis) {
  for (const auto& part : axis->GetParts())
    if (part.second->GetVisibility()) return true;
  return false;
}

// Where the handle's first point sits in the world.
CVector3d HandleOrigin(ToothAxisObject* axis) {
  auto t = vtkSmartPointer<vtkTransform>::New();
  axis->GetPartTransform(t);
  double p[3];
  t->TransformPoint(CVector3d().Data(), p);
  return CVector3d(p);
}

}  // namespace

TEST_F(MovementTest, SingleSelectionColourHandleAndMessages) {
  Load();
  Select(11);
  EXPECT_EQ(Color(Actor(11)), kCyan);
  EXPECT_TRUE(AnyHandlePartVisible(block->GetToothAxisObject()));
  EXPECT_LT((HandleOrigin(block->GetToothAxisObject()) - Origin(11)).Length(), 1e-9);
  EXPECT_EQ(mouth->GetSelectedTooth(), Tooth(11));
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].id, SC_TOOTH_MOVE_INFO);
  EXPECT_EQ(log.messages[0].info.toothNumber, 11);

  // Another tooth takes over; the first gets its own colour back.
  const std::vector<double> ivory = Color(Actor(13));
  // Tooth 13 is not picked in this test, so its colour serves as the reference for an unselected
  // tooth.
  Select(12);
  EXPECT_EQ(Color(Actor(11)), ivory);
  EXPECT_EQ(block->GetSelectedToothId(), FDIToToothID(12));

  // The same tooth again deselects it: the handle hides, message 0 with null.
  log.messages.clear();
  // The return value names the tooth that was hit, even though the call leaves nothing selected.
  EXPECT_EQ(block->SelectSingleTooth(Actor(12)), FDIToToothID(12));
  EXPECT_FALSE(AnyHandlePartVisible(block->GetToothAxisObject()));
  EXPECT_EQ(block->GetSelectedTooth(), nullptr);
  EXPECT_EQ(mouth->GetSelectedTooth(), nullptr);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_TRUE(log.messages[0].null);
}

TEST_F(MovementTest, ActorThatIsNoToothClearsOnlyTheMouthsSelection) {
  Load();
  Select(11);
  vtkNew<vtkSphereSource> sphere;
  vtkNew<vtkActor> other;
  // Cancels are checked as a difference, so those counted during loading and selecting do not
  // matter.
  const int cancels = watcher->cancels;
  EXPECT_EQ(block->SelectSingleTooth(other), kNoTooth);
  EXPECT_EQ(mouth->GetSelectedTooth(), nullptr);
  // From here the two selections differ: the mouth has none while the block still holds 11.
  EXPECT_EQ(block->GetSelectedToothId(), FDIToToothID(11));
  EXPECT_EQ(watcher->cancels, cancels + 1);
  // In group mode such an actor changes nothing.
  block->SelectSingleTooth(Actor(11));
  block->SelectGroupTeeth(Actor(21));
  block->SelectGroupTeeth(other);
  EXPECT_EQ(block->GetGroupMoveIds(), std::vector<ToothID>{FDIToToothID(21)});
}

TEST_F(MovementTest, GroupMovesRigidlyWithItsKeyTooth) {
  Load();
  for (int fdi : {11, 12, 13}) block->SelectGroupTeeth(Actor(fdi));
  // The ids are 8, 7 and 6, so the comparison also shows that the group keeps the order of picking
  // and is not sorted by id.
  const std::vector<ToothID> group = {FDIToToothID(11), FDIToToothID(12), FDIToToothID(13)};
  EXPECT_EQ(block->GetGroupMoveIds(), group);
  EXPECT_TRUE(block->GetIsGroupMove());
  EXPECT_EQ(block->GetKeyToothId(), FDIToToothID(11));
  EXPECT_EQ(Color(Actor(11)), kMagenta);
  EXPECT_EQ(Color(Actor(12)), kCyan);
  EXPECT_EQ(Color(Actor(13)), kCyan);
  EXPECT_LT((HandleOrigin(block->GetToothAxisObject()) - Origin(11)).Length(), 1e-9);
  EXPECT_EQ(mouth->GetSelectedTeeth(), group);

  // One vector for all; a locked member other than the key tooth moves too.
  Tooth(13)->SetLockState(true);
  CVector3d before[3] = {Origin(11), Origin(12), Origin(13)};
  // The vector has length 3, so the unit vector is (1/3, 2/3, 2/3) and a move by 0.9 shifts each
  // tooth by (0.3, 0.6, 0.6).
  const CVector3d direction = CVector3d(1, 2, 2).UnitVector();
  ASSERT_TRUE(block->TranslateTooth(direction, 0.9));
  int k = 0;
  // The counter walks through the saved origins in step with the loop, so both lists must name the
  // teeth in the same order.
  for (int fdi : {11, 12, 13}) EXPECT_LT((Origin(fdi) - before[k++] - direction * 0.9).Length(), 1e-9) << fdi;
  EXPECT_LT((HandleOrigin(block->GetToothAxisObject()) - Origin(11)).Length(), 1e-9);
  Tooth(13)->SetLockState(false);
  // A locked key tooth holds the whole group.
  Tooth(11)->SetLockState(true);
  EXPECT_FALSE(block->TranslateTooth(direction, 0.9));
  EXPECT_FALSE(block->RotateTooth(direction, 5.0));
  // Tooth 12 still stands exactly one move from its start, so the two refused calls added nothing.
  EXPECT_LT((Origin(12) - before[1] - direction * 0.9).Length(), 1e-9);
  Tooth(11)->SetLockState(false);

  // A turn keeps every distance to the key tooth's centre, for the edge
  // points as well as the origins.
  const CVector3d centre = Origin(11);
  // The lambda reads the live frames at each call, while the centre is a copy taken before the
  // turn. Calling it before and after therefore measures against the same fixed point.
  auto distances = [&] {
    std::vector<double> d;
    for (int fdi : {12, 13}) {
      d.push_back((Origin(fdi) - centre).Length());
      // A tooth that only travelled along the circle without turning itself would keep its
      // origin's distance; the edge point would give it away.
      d.push_back((Frame(fdi)->GetWorldPoint(ROTATE_CENTER_EDGE) - centre).Length());
    }
    return d;
  };
  const std::vector<double> d0 = distances();
  ASSERT_TRUE(block->RotateTooth(CVector3d(0.3, -0.2, 1).UnitVector(), 12.0));
  const std::vector<double> d1 = distances();
  for (std::size_t i = 0; i < d0.size(); ++i) EXPECT_NEAR(d1[i], d0[i], 1e-9) << i;
  EXPECT_LT((Origin(11) - centre).Length(), 1e-9);
  // Equal distances would also hold if nothing had turned, so tooth 12 must have left its place by
  // a visible amount.
  EXPECT_GT((Origin(12) - before[1] - direction * 0.9).Length(), 0.1);

  // The second removes only itself; the first ends the group with one null message.
  const std::vector<double> ivory = Color(Actor(14));
  // Tooth 12 is not the key tooth, so 11 and 13 stay grouped; removing 11 further down dissolves
  // the whole group, 13 included.
  block->SelectGroupTeeth(Actor(12));
  EXPECT_EQ(block->GetGroupMoveIds(), (std::vector<ToothID>{FDIToToothID(11), FDIToToothID(13)}));
  EXPECT_EQ(Color(Actor(12)), ivory);
  log.messages.clear();
  block->SelectGroupTeeth(Actor(11));
  EXPECT_TRUE(block->GetGroupMoveIds().empty());
  EXPECT_FALSE(block->GetIsGroupMove());
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].id, SC_TOOTH_MOVE_INFO);
  EXPECT_TRUE(log.messages[0].null);
  EXPECT_EQ(Color(Actor(11)), ivory);
  EXPECT_EQ(Color(Actor(13)), ivory);
  EXPECT_FALSE(AnyHandlePartVisible(block->GetToothAxisObject()));
  // With no tooth selected a move is refused and reports false.
  EXPECT_FALSE(block->TranslateTooth(direction, 1.0));
}

TEST_F(MovementTest, MessagesFollowThePlanAndAdjustBlocks) {
  Load();
  struct Row {
    bool planOpen, adjustOpen;
    std::vector<SubjectContent> ids;  // after one selection
    bool null;
  };
  // With the adjust block closed, an open plan adds its own message ahead of the usual one. With
  // the adjust block open there is one message with a null payload, whatever the plan's state.
  const Row rows[] = {
      {false, false, {SC_TOOTH_MOVE_INFO}, false},
      {true, false, {SC_TOOTH_MOVE_INFO_IN_PLAN, SC_TOOTH_MOVE_INFO}, false},
      {true, true, {SC_TOOTH_MOVE_INFO}, true},
      {false, true, {SC_TOOTH_MOVE_INFO}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.planOpen << row.adjustOpen);
    // Both blocks are set anew for each row, because their state carries over from the row before.
    row.planOpen ? plan->OpenFunctionBlock() : plan->CloseFunctionBlock();
    row.adjustOpen ? adjust->OpenFunctionBlock() : adjust->CloseFunctionBlock();
    log.messages.clear();
    Select(21);
    std::vector<SubjectContent> ids;
    for (const Message& m : log.messages) ids.push_back(m.id);
    EXPECT_EQ(ids, row.ids);
    for (const Message& m : log.messages) EXPECT_EQ(m.null, row.null);
    // The plan's message and the usual one must carry the same numbers.
    if (row.ids.size() == 2) EXPECT_EQ(log.messages[0].info.mesioDistal, log.messages[1].info.mesioDistal);

    // A move: the jaw list (13), then the key tooth as at the selection.
    log.messages.clear();
    if (!row.adjustOpen) {
      block->TranslateTooth(Frame(21)->GetAxis2(), 0.25);
      // The jaw list comes on top of the selection's messages: with only the plan open that makes
      // 1 + 2 = 3.
      ASSERT_EQ(log.messages.size(), 1 + row.ids.size());
      EXPECT_EQ(log.messages[0].id, SC_TEETH_MOVE_INFO);
      EXPECT_EQ(log.messages[0].infos.size(), 16u);
      for (std::size_t k = 1; k < log.messages.size(); ++k) {
        // Index 0 is the jaw list, so message k belongs to the expected id at k - 1.
        EXPECT_EQ(log.messages[k].id, row.ids[k - 1]);
        EXPECT_EQ(log.messages[k].info.labialLingual, "0.25");
      }
      // The tooth goes back to its start, otherwise the next row would read 0.50 instead of 0.25.
      block->TranslateTooth(Frame(21)->GetAxis2(), -0.25);
    } else {
      EXPECT_FALSE(block->TranslateTooth(Frame(21)->GetAxis2(), 0.25));  // refused while adjusting
      EXPECT_TRUE(log.messages.empty());
    }
    // This second pick deselects 21; without it the next row's selection would toggle the tooth
    // off.
    block->SelectSingleTooth(Actor(21));
  }
}

TEST_F(MovementTest, JawListNamesEveryPresentToothOfTheJawWithSuffixes) {
  molvra::test::MovementCaseOptions options;
  // Seven of the nine teeth are in the upper jaw; with 15 pulled out, six remain for the list.
  for (int fdi : {17, 16, 15, 14, 11, 21, 22, 31, 41}) options.teeth.push_back(FDIToToothID(fdi));
  Load(options);
  Tooth(15)->SetIsPullOut(true);
  Select(11);
  log.messages.clear();
  block->TranslateTooth(Frame(11)->GetAxis1(), -0.5);
  ASSERT_FALSE(log.messages.empty());
  ASSERT_EQ(log.messages[0].id, SC_TEETH_MOVE_INFO);
  std::vector<int> numbers;
  for (const SingleToothMoveInfo& info : log.messages[0].infos) numbers.push_back(info.toothNumber);
  EXPECT_EQ(numbers, (std::vector<int>{17, 16, 14, 11, 21, 22}));  // ascending ids, 15 left out
  // Index 3 is tooth 11. The message gives the direction as a letter, so -0.5 along the first axis
  // reads as 0.50D, while the list fetched further down keeps the sign as -0.50.
  EXPECT_EQ(log.messages[0].infos[3].mesioDistal, "0.50D");
  // Before the design stage nothing is sent.
  manager.SetOperateStep(15);
  log.messages.clear();
  std::vector<SingleToothMoveInfo> infos;
  // Sending and fetching both depend on the step: at 15 neither fills the list nor sends, at 16
  // the fetch works.
  block->SendTeethMoveInfo(kUpperArch, infos);
  block->GetTeethMoveInfo(kUpperArch, infos);
  EXPECT_TRUE(infos.empty());
  EXPECT_TRUE(log.messages.empty());
  manager.SetOperateStep(16);
  block->GetTeethMoveInfo(kUpperArch, infos);
  ASSERT_EQ(infos.size(), 6u);
  EXPECT_EQ(infos[3].mesioDistal, "-0.50");
  // Fetching fills the caller's list only and sends no message.
  EXPECT_TRUE(log.messages.empty());
}

TEST_F(MovementTest, VisibleJawHidesTheOtherAndDropsItsSelection) {
  Load();
  manager.SetOperateStep(10);
  Select(11);
  // At step 10 the call has no effect: tooth 11 stays visible and selected although the lower jaw
  // was asked for.
  block->OnArchVisible(kLowerArch);
  EXPECT_TRUE(Actor(11)->GetVisibility());
  EXPECT_EQ(block->GetSelectedToothId(), FDIToToothID(11));

  manager.SetOperateStep(16);
  block->OnArchVisible(kLowerArch);
  // Ids 1 to 16 are the upper jaw and 17 to 32 the lower, so id > 16 is just the jaw asked for.
  for (ToothID id = 1; id <= 32; ++id)
    EXPECT_EQ(mouth->GetToothObject(id)->GetToothActor()->GetVisibility(), id > 16 ? 1 : 0) << id;
  EXPECT_EQ(block->GetSelectedToothId(), kNoTooth);

  // The same rule for a group: two lower teeth are picked, then the upper jaw is shown, and the
  // group has to be empty.
  for (int fdi : {31, 32}) block->SelectGroupTeeth(Actor(fdi));
  block->OnArchVisible(kUpperArch);
  EXPECT_TRUE(block->GetGroupMoveIds().empty());
  block->OnArchVisible(kBothArch);
  for (ToothID id = 1; id <= 32; ++id) EXPECT_TRUE(mouth->GetToothObject(id)->GetToothActor()->GetVisibility());
}

TEST_F(MovementTest, MovedFlagsFollowTheTeeth) {
  molvra::test::MovementCaseOptions options;
  // Tooth 12 gets type code 3 before loading, so that the same typed move can be tried on a tooth
  // that does not count.
  options.toothTypes = {{FDIToToothID(12), 3}};
  Load(options);
  EXPECT_FALSE(block->GetToothMovedFlag(kUpperArch));
  Select(11);
  block->TranslateToothWithInputDistance(11, TOOTH_MOVE_BUCCAL, "0.3");
  EXPECT_TRUE(block->GetToothMovedFlag(kUpperArch));
  EXPECT_FALSE(block->GetToothMovedFlag(kLowerArch));
  block->UnDo();
  // The undo puts the tooth back, and the flag follows its pose instead of remembering that there
  // was a move.
  EXPECT_FALSE(block->GetToothMovedFlag(kUpperArch));
  // A tooth of another type code does not count.
  block->SelectSingleTooth(Actor(11));
  Select(12);
  block->TranslateToothWithInputDistance(12, TOOTH_MOVE_BUCCAL, "0.3");
  EXPECT_FALSE(block->GetToothMovedFlag(kUpperArch));
  block->SetToothMovedFlag(kBothArch, true);
  // The value passed in does not stick: true was set for both jaws, yet the lower one reads false
  // because none of its teeth has moved.
  EXPECT_FALSE(block->GetToothMovedFlag(kLowerArch));  // recomputed from the teeth
}

TEST_F(MovementTest, UndoAnnouncesTheVisibleJawsOrTheSelectedToothAndEveryToothItMoved) {
  Load();
  Select(11);
  block->TranslateToothWithInputDistance(11, TOOTH_MOVE_MESIAL, "0.5");
  // Deselecting 11 first makes the undo run with no selected tooth, the case in which all teeth of
  // the visible jaws are announced.
  block->SelectSingleTooth(Actor(11));
  // The typed move may already have written the file, so it is removed; finding it afterwards
  // shows that the undo wrote it.
  std::filesystem::remove(std::filesystem::u8path(StateFile()));
  watcher->moves.clear();
  block->UnDo();
  ASSERT_EQ(watcher->moves.size(), 1u);
  EXPECT_EQ(watcher->moves[0], GetToothIDsOfArch(kBothArch));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(StateFile())));

  // The selected tooth is in the lower jaw while the move to redo belongs to 11 in the upper,
  // which keeps the two parts of the announcement apart.
  Select(36);
  std::filesystem::remove(std::filesystem::u8path(StateFile()));
  watcher->moves.clear();
  log.messages.clear();
  block->ReDo();
  ASSERT_EQ(watcher->moves.size(), 1u);
  // The selected tooth first, then the tooth the redo moved beside it.
  EXPECT_EQ(watcher->moves[0], (std::vector<ToothID>{FDIToToothID(36), FDIToToothID(11)}));
  // With a tooth selected, stepping through the history does not write the state file.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(StateFile())));
  EXPECT_NEAR(Numbers(11)[0], 0.5, 1e-9);  // the redo shows the move again
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(log.messages[0].id, SC_TEETH_MOVE_INFO);
  // The list follows the selected tooth's jaw and not the moved tooth's. It starts with the lowest
  // id there, 17, which is tooth 38.
  EXPECT_EQ(log.messages[0].infos.front().toothNumber, 38);  // the lower jaw's list
}

TEST_F(MovementTest, LifecycleOpensWithASnapshotAndClosesClean) {
  Load();
  Select(11);
  block->TranslateToothWithInputDistance(11, TOOTH_MOVE_MESIAL, "0.5");
  for (int fdi : {11, 12}) block->SelectGroupTeeth(Actor(fdi));
  block->CloseFunctionBlock();
  EXPECT_EQ(block->GetSelectedTooth(), nullptr);
  EXPECT_TRUE(block->GetGroupMoveIds().empty());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(StateFile())));
  // The history was cleared: an undo after opening again does nothing.
  block->OpenFunctionBlock();
  // The poses are taken after reopening, so the comparison covers the undo alone.
  const auto poses = AllPoses();
  block->UnDo();
  EXPECT_EQ(AllPoses(), poses);
  // The init of the next case reads the moved flags from the saved state.
  block->ExitFunctionBlock();
  // Exit gives up the handle object and init provides one again, so a pointer to it must not be
  // kept across the two.
  EXPECT_EQ(block->GetToothAxisObject(), nullptr);
  block->InitFunctionBlock();
  EXPECT_NE(block->GetToothAxisObject(), nullptr);
  EXPECT_TRUE(renderWindowManager.GetRenderer()->HasViewProp(Actor(11)));
  // The lock button has both pictures drawn for the program.
  for (int image : {0, 1}) {
    double width = 0, height = 0;
    // Width and height are filled through references; starting from 0, a picture that failed to
    // load would not pass.
    block->GetLockButton()->GetLoadedImageSize(image, width, height);
    EXPECT_GT(width, 0) << image;
    EXPECT_GT(height, 0) << image;
  }
}
