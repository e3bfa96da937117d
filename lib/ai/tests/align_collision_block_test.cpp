/*
 * Drives the block that labels the contacts of two aligned jaws, through clicks, wheel events and
 * direct calls, and checks labels, tooth distances and stored contact records against each other.
 * Open builds the case, registers the block, aims the camera and opens the block; tests then find
 * a pair's label by the ToothID of its first tooth. A label's value is the negative of the pair's
 * distance: 0.2 means an overlap, -0.2 a gap. Buttons and arrows are hit in display coordinates,
 * so a click after a label or the camera has changed needs a render and OnViewChange first.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <vtkCamera.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>

#include "ai/AlignCollisionFB.h"
#include "ai/tests/AlignBlockFixture.h"
#include "attachment/IprObject.h"
#include "core/ArchObject.h"
#include "movement/TeethCollsionFB.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/TestOutput.h"

using namespace molvra::test;
namespace fs = std::filesystem;

namespace {

// The using declarations make these members public, so that tests can call single steps without
// going through mouse events.
class CollisionBlock : public AlignCollisionFB {
 public:
  using AlignCollisionFB::ComputeRemoteTeethMiddlePoint;
  using AlignCollisionFB::InitIprObject;
  using AlignCollisionFB::MoveBackTeethWithCollision;
  using AlignCollisionFB::MoveFrontTeethWithCollision;
  using AlignCollisionFB::SetIPRVectorText;
  using AlignCollisionFB::UpdateCollisionText;
};

// The aligned ideal-arch jaws (contacts closed, gaps of 0.2 at three pairs a
// jaw), the upper jaw shown and seen from below its occlusal side.
class AlignCollisionTest : public AlignBlockTest {
 public:
  // The visible jaw and the camera are set before the block opens, and the render comes before
  // OnViewChange, so the labels are placed for the view that later clicks use. `tweak` can change
  // the jaw options before the case is built.
  void Open(bool upper = true, bool lower = true, const std::function<void(IdealArchOptions&)>& tweak = {}) {
    Build(false, upper, lower, tweak);
    block = scene->Register(new CollisionBlock);
    scene->data.SetVisbleArch(upper ? kUpperArch : kLowerArch);
    LookAtJaw(upper ? kUpperArch : kLowerArch);
    scene->manager.InitFunctionBlcok(FB_ALIGN_COLLISION);
    scene->manager.OpenFunctionBlcok(FB_ALIGN_COLLISION);
    scene->window->Render();
    block->OnViewChange();
  }
  // Runs while the scene member still exists. `block` is null if the test never got as far as
  // Open.
  void TearDown() override {
    if (block) block->ExitFunctionBlock();
  }
  // The y direction flips with the jaw, so the upper and lower jaws are looked at from opposite
  // sides.
  void LookAtJaw(ArchType jaw) {
    scene->LookAt(CVector3d(0, 0, 6), CVector3d(0, jaw == kUpperArch ? -1 : 1, 0), CVector3d(0, 0, 1), 38.0);
  }
  // Returns null for a key without a label, such as the last tooth of a jaw, which has no next
  // tooth. FrontContact relies on this.
  IprObject* Label(ToothID key) {
    auto found = block->GetIprObjects().find(key);
    return found == block->GetIprObjects().end() ? nullptr : found->second;
  }
  std::vector<ToothID> UpperKeys() {
    std::vector<ToothID> keys;
    for (const auto& entry : block->GetIprObjects())
      if (entry.first <= 16) keys.push_back(entry.first);
    return keys;
  }
  // Negative when the teeth overlap. The key must have a next tooth, because the result of
  // GetNextTooth is used unchecked.
  double PairDistance(ToothID key) { return Distance(key, mouth->GetNextTooth(key, true)->GetToothID()); }
  static std::string Text(IprObject* label) { return label->GetTextActor()->GetInput(); }
  static bool Red(IprObject* label) {
    const double* c = label->GetTextActor()->GetTextProperty()->GetColor();
    return c[0] == 1 && c[1] == 0 && c[2] == 0;
  }
  // A real left click at a display point.
  void Click(const CVector3d& at) {
    // Display points are doubles while the interactor takes whole pixels, so they are rounded to
    // the nearest one.
    const int x = static_cast<int>(std::lround(at[0])), y = static_cast<int>(std::lround(at[1]));
    PressLeft(scene->interactor, x, y);
    ReleaseLeft(scene->interactor, x, y);
  }
  // The mean of the three corners lies inside the triangle, so a click there hits the chosen
  // arrow.
  static CVector3d Arrow(IprObject* label, bool up) {
    CVector3d v[3];
    label->GetTriangleVertices(up, v);
    return (v[0] + v[1] + v[2]) / 3;
  }
  // The actor's position is a corner of the button, so half its size is added to reach the middle:
  // (100, 50) with a 20 by 20 button gives (110, 60).
  static CVector3d Point(IprObject* label) {
    const double* p = label->GetStateButtonActor()->GetPosition();
    return CVector3d(p[0] + label->GetStateButtonSize()[0] / 2.0, p[1] + label->GetStateButtonSize()[1] / 2.0, 0);
  }
  // A contact pair among the front teeth.
  ToothID FrontContact() {
    // Tried from the midline outwards. The 0.05 limit skips the pairs with a 0.2 gap, and 0 means
    // that no contact was found.
    for (ToothID key : {8, 7, 9, 6, 10})
      if (Label(key) && std::fabs(Label(key)->GetIprValue()) < 0.05) return key;
    return 0;
  }

  CollisionBlock* block = nullptr;
};

TEST_F(AlignCollisionTest, OneLabelPerPairAnchoredAtTheContact) {
  Open();
  const std::vector<ToothID> keys = UpperKeys();
  EXPECT_EQ(keys.size(), 13u);  // 14 teeth
  const CVector3d middle = block->ComputeRemoteTeethMiddlePoint(kUpperArch);
  for (ToothID key : keys) {
    SCOPED_TRACE(key);
    ToothObject* a = mouth->GetToothObject(key);
    ToothObject* b = mouth->GetNextTooth(key, true);
    const ToothCollision& record = align->GetCollisionMap().at(key);
    const CVector3d anchor = block->GetAnchors().at(key);
    // The anchor mixes two sources: x and z come from the middle of the two contact points, y from
    // the mean height of the two crown centres.
    const CVector3d mid = (record.m_PointOnFirst + record.m_PointOnSecond) * 0.5;
    const double crownY = (a->GetCrownPolyData()->GetCenter()[1] + b->GetCrownPolyData()->GetCenter()[1]) / 2;
    EXPECT_NEAR(anchor[0], mid[0], 1e-6);
    EXPECT_NEAR(anchor[2], mid[2], 1e-6);
    EXPECT_NEAR(anchor[1], crownY, 1e-6);
    IprObject* label = Label(key);
    EXPECT_NEAR((label->GetLabelPoint() - anchor).Length(), 12.0, 1e-6);
    // A positive product means that the label lies on the side of its anchor facing away from the
    // middle point, so labels fan outwards from the arch.
    EXPECT_GT((label->GetLabelPoint() - anchor).Dot(anchor - middle), 0);
  }
  // The three 0.2 gaps show as -0.2 gap labels; the rest are contacts.
  int gaps = 0;
  for (ToothID key : keys) {
    IprObject* label = Label(key);
    if (std::fabs(label->GetIprValue()) < 0.05) continue;
    ++gaps;
    EXPECT_NEAR(label->GetIprValue(), -0.2, 0.02);
    EXPECT_EQ(block->GetNeighborhoodType(key), NEIGHBORHOOD_GAP);
    EXPECT_TRUE(label->GetVisible());
  }
  EXPECT_EQ(gaps, 3);
  scene->Screenshot("align_collision_labels_upper");
}

TEST_F(AlignCollisionTest, WithoutARecordTheAnchorIsTheCrownMiddle) {
  Open();
  // InitIprObject is run again after the record is erased, so the anchor has to come from the
  // crowns in all three coordinates and not just in y.
  align->GetCollisionMap().erase(5);
  block->InitIprObject(kUpperArch);
  ToothObject* a = mouth->GetToothObject(5);
  ToothObject* b = mouth->GetNextTooth(5, true);
  const CVector3d m =
      (CVector3d(a->GetCrownPolyData()->GetCenter()) + CVector3d(b->GetCrownPolyData()->GetCenter())) * 0.5;
  EXPECT_NEAR((block->GetAnchors().at(5) - m).Length(), 0.0, 1e-6);
}

TEST_F(AlignCollisionTest, GreenPointAddsAnIpr) {
  Open();
  const ToothID key = FrontContact();
  ASSERT_NE(key, 0);
  IprObject* label = Label(key);
  EXPECT_FALSE(label->GetRedState());
  // Adding an IPR moves the teeth: the contact at 0 becomes an overlap of 0.2, a distance of -0.2,
  // while the text shows 0.2 without a sign.
  Click(Point(label));
  EXPECT_NEAR(PairDistance(key), -0.2, 0.01);
  EXPECT_EQ(Text(label), "0.2");
  EXPECT_TRUE(Red(label));
  EXPECT_TRUE(label->GetRedState());
  EXPECT_EQ(block->GetNeighborhoodType(key), NEIGHBORHOOD_IPR);

  // The red point takes it back: contact and a bare green point.
  scene->window->Render();
  // Places the label for the present view, because Point reads the button's display position for
  // the next click.
  block->OnViewChange();
  Click(Point(label));
  EXPECT_NEAR(PairDistance(key), 0.0, 0.05);
  EXPECT_FALSE(label->GetRedState());
  // Either flag being off is enough to hide the label; the button must still show so that the pair
  // can be clicked again.
  EXPECT_FALSE(label->IsLabelVisible() && label->GetVisible());
  EXPECT_TRUE(label->GetStateButtonActor()->GetVisibility());
  EXPECT_NEAR(label->GetIprValue(), 0.0, 1e-9);
}

TEST_F(AlignCollisionTest, ArrowRows) {
  struct Row {
    const char* name;
    double start;
    NeighborhoodType kind;
    std::vector<double> after;  // label values after each up click
  };
  // An up click adds 0.1. An IPR stops at 0.5, so 0.4 reaches it and 0.5 stays, while a gap passes
  // through 0.0 to 0.1 and keeps its kind.
  const std::vector<Row> rows = {
      {"IPR at 0.5 is refused", 0.5, NEIGHBORHOOD_IPR, {0.5}},
      {"IPR at 0.4 goes to 0.5", 0.4, NEIGHBORHOOD_IPR, {0.5}},
      {"gap goes on without limit", -0.1, NEIGHBORHOOD_GAP, {0.0, 0.1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a new scene, so teeth moved by one row do not affect the next. The old block
    // is closed while its scene still exists, and the pointer is cleared before Open sets it
    // again.
    if (block) block->ExitFunctionBlock();
    scene = std::make_unique<BlockScene>("align-collision");
    block = nullptr;
    Open();
    const ToothID key = FrontContact();
    IprObject* label = Label(key);
    block->SetIPRVectorText(key, row.start, row.kind);
    for (double expected : row.after) {
      scene->window->Render();
      block->OnViewChange();
      Click(Arrow(label, true));
      EXPECT_NEAR(label->GetIprValue(), expected, 1e-6);
      EXPECT_EQ(block->GetNeighborhoodType(key), row.kind);
      // Checked after a click that changed the value: reaching 0.5 must give a distance of -0.5. A
      // refused click moves no teeth, so the refused row has no such distance to expect.
      if (expected != row.start) EXPECT_NEAR(PairDistance(key), -expected, 0.05);
    }
  }
}

TEST_F(AlignCollisionTest, BothJawsShownClicksPassButTheWheelReplaces) {
  Open();
  const ToothID key = FrontContact();
  IprObject* label = Label(key);
  // The button's place is read while one jaw is shown, so the event below hits a spot that would
  // have reacted in that view.
  const CVector3d at = Point(label);
  scene->data.SetVisbleArch(kBothArch);
  scene->Event(static_cast<int>(at[0]), static_cast<int>(at[1]));
  EXPECT_FALSE(block->MouseRelease(MOUSE_LEFT));
  EXPECT_FALSE(label->GetRedState());
  // A zoom moves the projected label; the wheel puts it back under the camera.
  scene->Renderer()->GetActiveCamera()->Zoom(1.5);
  scene->window->Render();
  const CVector3d before(label->GetStateButtonActor()->GetPosition()[0], label->GetStateButtonActor()->GetPosition()[1],
                         0);
  // The return value is false although the labels are placed again, so the wheel event still goes
  // on to others.
  EXPECT_FALSE(block->MouseWheelRolling(true));
  const CVector3d after(label->GetStateButtonActor()->GetPosition()[0], label->GetStateButtonActor()->GetPosition()[1],
                        0);
  EXPECT_GT((after - before).Length(), 1.0);
}

TEST_F(AlignCollisionTest, OwnMovesAreNotMeasuredAgainButOutsideMovesAre) {
  Open();
  const ToothID key = FrontContact();
  // The announcements are cleared, the measurement count is noted and the state file is removed,
  // so what is found after the move was caused by it.
  listener->announced.clear();
  const int measured = align->neighbourMeasurements;
  // Stores the poses before the move, which is the state the single undo below must return to.
  mouth->PushMovementInfo();
  fs::remove(StateFile());
  const std::map<int, CVector3d> anchors = block->GetAnchors();
  ASSERT_TRUE(block->MoveFrontTeethWithCollision(key, -0.3));
  ASSERT_EQ(listener->announced.size(), 1u);
  const std::vector<ToothID> moved = listener->announced[0];
  EXPECT_EQ(moved, align->lastMoved);
  EXPECT_GE(moved.size(), 2u);
  EXPECT_EQ(align->neighbourMeasurements, measured);
  EXPECT_TRUE(fs::exists(StateFile()));
  for (ToothID t : moved) {
    // Teeth without an anchor or without a next tooth have no pair of their own to check.
    if (!anchors.count(t) || !mouth->GetNextTooth(t, true)) continue;
    const ToothCollision& record = align->GetCollisionMap().at(t);
    EXPECT_NEAR(block->GetAnchors().at(t)[0], ((record.m_PointOnFirst + record.m_PointOnSecond) * 0.5)[0], 1e-6);
    EXPECT_NEAR((Label(t)->GetLabelPoint() - block->GetAnchors().at(t)).Length(), 12.0, 1e-6);
  }
  // One undo step.
  mouth->UndoMovement();
  EXPECT_NEAR(PairDistance(key), 0.0, 0.05);
  mouth->RedoMovement();
  // Another block moving the same teeth is measured.
  scene->manager.OnTeethMove(moved);
  // Calling the manager directly stands for another block's move: the same teeth now cost exactly
  // one new measurement.
  EXPECT_EQ(align->neighbourMeasurements, measured + 1);
}

TEST_F(AlignCollisionTest, NoIprAndNoGapRows) {
  for (bool noIpr : {true, false}) {
    SCOPED_TRACE(noIpr ? "no IPR" : "no gap");
    if (block) block->ExitFunctionBlock();
    scene = std::make_unique<BlockScene>("align-collision");
    block = nullptr;
    Open();
    const ToothID iprKey = FrontContact();
    Click(Point(Label(iprKey)));
    ASSERT_NEAR(Label(iprKey)->GetIprValue(), 0.2, 1e-6);
    std::vector<ToothID> gaps;
    for (ToothID key : UpperKeys())
      if (Label(key)->GetIprValue() < -0.05) gaps.push_back(key);
    ASSERT_EQ(gaps.size(), 3u);
    if (noIpr)
      block->AlignNoIPR();
    else
      block->AlignNoGap();
    // Each command must leave the other kind alone. Without IPR the 0.2 goes to 0 and the gaps
    // stay at -0.2; without gaps the -0.2 values go to 0 and the IPR stays.
    EXPECT_NEAR(Label(iprKey)->GetIprValue(), noIpr ? 0.0 : 0.2, 1e-6);
    for (ToothID key : gaps) EXPECT_NEAR(Label(key)->GetIprValue(), noIpr ? -0.2 : 0.0, 0.02) << key;
    if (noIpr) EXPECT_NEAR(PairDistance(iprKey), 0.0, 0.05);
  }
}

TEST_F(AlignCollisionTest, NearContactWithAValueGoesToContact) {
  Open();
  const ToothID key = FrontContact();
  block->SetIPRVectorText(key, 0.2, NEIGHBORHOOD_IPR);
  // The record is written by hand, so the update sees a distance of 0.03, close enough to contact
  // to drop the 0.2 set above.
  align->GetCollisionMap()[key].m_Distance = 0.03;
  block->UpdateCollisionText({key});
  EXPECT_NEAR(Label(key)->GetIprValue(), 0.0, 1e-9);
  EXPECT_FALSE(Label(key)->GetRedState());
}

TEST_F(AlignCollisionTest, ClosingHandsTheValuesAndReopensTheCollisionDisplay) {
  // Open is not used here because the collision display has to be opened first; opening this block
  // then closes it.
  Build(false);
  auto* collision = scene->Register(new TeethCollsionFB);
  block = scene->Register(new CollisionBlock);
  scene->data.SetVisbleArch(kUpperArch);
  LookAtJaw(kUpperArch);
  scene->manager.InitFunctionBlcok(FB_TEETH_COLLISION);
  scene->manager.InitFunctionBlcok(FB_ALIGN_COLLISION);
  scene->manager.OpenFunctionBlcok(FB_TEETH_COLLISION);
  scene->manager.OpenFunctionBlcok(FB_ALIGN_COLLISION);
  EXPECT_FALSE(collision->GetIsFBOpened());
  scene->manager.CloseFunctionBlock(FB_ALIGN_COLLISION);
  EXPECT_TRUE(collision->GetIsFBOpened());
  std::map<int, double> values;
  align->GetContactValues(values);
  // Thirteen pairs in each jaw, also for the jaw that is not shown. The values are handed over as
  // distances, so a label of 0.2 becomes -0.2.
  ASSERT_EQ(values.size(), 26u);
  for (const auto& entry : block->GetIprObjects())
    EXPECT_DOUBLE_EQ(values.at(entry.first), -entry.second->GetIprValue()) << entry.first;
  EXPECT_EQ(std::count(align->calls.begin(), align->calls.end(), "FitArchToTeeth(0)"), 1);
  EXPECT_EQ(std::count(align->calls.begin(), align->calls.end(), "FitArchToTeeth(1)"), 1);
  for (const auto& entry : block->GetIprObjects()) EXPECT_FALSE(entry.second->GetVisible());
  scene->manager.CloseFunctionBlock(FB_TEETH_COLLISION);
}

TEST_F(AlignCollisionTest, JawWithoutEndTeethLeavesItsLabelsHidden) {
  // Of the upper teeth only 24 to 27 remain, and four teeth give three pairs. The lower jaw is not
  // built.
  Open(true, false, [](IdealArchOptions& o) { o.missing = {17, 16, 15, 14, 13, 12, 11, 21, 22, 23}; });
  ASSERT_EQ(block->GetIprObjects().size(), 3u);
  // Upper ToothIDs 1-10 hold nothing: no end tooth on that side.
  for (const auto& entry : block->GetIprObjects()) {
    EXPECT_FALSE(entry.second->GetVisible());
    EXPECT_FALSE(entry.second->GetStateButtonActor()->GetVisibility());
  }
}

}  // namespace
