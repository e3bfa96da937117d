// Contact values between neighbours and the labels that show them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkPNGWriter.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "anatomy/GingivaFB.h"
#include "anatomy/GingivaObject.h"
#include "anatomy/SproutHatObject.h"
#include "korvel/CPolydataMethods.h"
#include "movement/CollisionLabelObject.h"
#include "movement/CollisionObject.h"
#include "movement/TeethCollsionFB.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

// Every test starts from a freshly built case in its own temporary directory. The fixture's object
// is attached straight to the data and works without the block being opened; the block brings a
// calculator of its own, which the block tests reach through GetCollsionCalculateObject.
class CollisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->SetOffScreenRendering(1);
    window->SetSize(640, 480);
    renderWindowManager.Init(window);
    // The fixture keeps a raw pointer for calling the block directly and does not delete it
    // itself.
    manager.RegisterGenerator(block = new TeethCollsionFB);
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    root = molvra::test::MakeTempDir("collision");
    molvra::test::BuildMovementCase(data, root, "case_contact");
    mouth = data.GetMouthObject();
    object.Init(&data);
  }
  void TearDown() override {
    // With an error_code, remove_all reports a file system failure through ec instead of throwing,
    // so a directory that cannot be removed does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  ToothObject* Tooth(ToothID id) { return mouth->GetToothObject(id); }
  // The value of the rule for the two teeth where they are shown.
  double Direct(ToothID a, ToothID b) {
    // Measured afresh on each call from the actors' present user transforms, so an expected value
    // has to be taken after the Shift it should reflect. It bypasses CollisionObject, which makes
    // it an independent check of the stored values.
    return CPolydataMethods::distance_mesh_2_mesh(
               Tooth(a)->GetToothPolyData(), Tooth(a)->GetToothActor()->GetUserTransform(),
               Tooth(b)->GetToothPolyData(), Tooth(b)->GetToothActor()->GetUserTransform())
        .m_Distance;
  }
  // Moves the tooth but tells no calculator about it. Stored values stay as they were until the
  // test calls UpdateTeethCollision or OnTeethMove.
  void Shift(ToothID id, double dx) {
    Tooth(id)->GetCoordinateSystem()->GetTransform()->Translate(dx, 0, 0);
    Tooth(id)->GetCoordinateSystem()->UpdateTransform();
  }
  // The flag is set before the notification, so the object already finds the tooth pulled out when
  // it rebuilds the pairs around it. Putting a tooth back follows the same order.
  void PullOut(ToothID id) {
    Tooth(id)->SetIsPullOut(true);
    object.OnPullOutTooth(id);
  }

  vtkNew<vtkRenderWindow> window;
  RenderWindowManager renderWindowManager;
  FunctionBlockManager manager;
  TeethCollsionFB* block = nullptr;
  MolvraData data;
  MouthObject* mouth = nullptr;
  CollisionObject object;
  std::string root;
};

TEST_F(CollisionTest, FullJawKeepsEachPairOnceAndRepeatsTheLastOne) {
  const CollisionMap* lower = object.GetCollisionMap(kLowerArch);
  ASSERT_NE(lower, nullptr);
  // Sixteen teeth form fifteen neighbouring pairs, yet there are sixteen entries: an entry is
  // stored under the lower id of its pair with side 1, and tooth 32, which has no next tooth, gets
  // side 0 and a copy of the value of pair 31-32.
  ASSERT_EQ(lower->size(), 16u);
  for (ToothID id = 17; id <= 31; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(lower->at(id).first, 1);
    EXPECT_DOUBLE_EQ(lower->at(id).second, Direct(id, id + 1));
  }
  EXPECT_EQ(lower->at(32).first, 0);
  EXPECT_DOUBLE_EQ(lower->at(32).second, lower->at(31).second);
  // Asking again computes nothing.
  const long queries = object.GetQueryCount();
  object.GetCollisionMap(kLowerArch);
  EXPECT_EQ(object.GetQueryCount(), queries);

  // A request that does not name exactly one jaw yields a null pointer, so callers have to check
  // the result before using it.
  for (ArchType arch : {kNoArch, kBothArch, 3}) EXPECT_EQ(object.GetCollisionMap(arch), nullptr) << arch;
  EXPECT_DOUBLE_EQ(object.CalcToothCollision(20, 20), CollisionObject::kNoValue);
}

TEST_F(CollisionTest, WorkersThatCannotStartLeaveTheirPairsToTheCallingThread) {
  // A full jaw measured with all threads as the reference.
  const CollisionMap reference = *object.GetCollisionMap(kUpperArch);
  // The number counts successful starts: with 0 the first call throws, with 2 the first two calls
  // return threads and the third throws.
  struct Row {
    const char* what;
    int startsBeforeFailing;
  };
  for (const Row& row : {Row{"no thread starts", 0}, Row{"two threads start", 2}}) {
    SCOPED_TRACE(row.what);
    int started = 0;
    // The starter is set on the class, not on one object, and this lambda refers to locals of the
    // loop. It must be replaced before they go out of scope, which the reset with nullptr below
    // does.
    CollisionObject::SetThreadStarter([&](std::function<void()> work) {
      if (started++ >= row.startsBeforeFailing)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(work));
    });
    // Dropping the stored jaw forces the next request to measure again, this time with the failing
    // starter. Without it the map from the reference run would simply be returned.
    object.Clear();
    EXPECT_NO_THROW(object.GetCollisionMap(kUpperArch));
    std::vector<ToothID> moved;
    for (ToothID id = 1; id <= 16; ++id) moved.push_back(id);
    // Listing the whole jaw sends the update path through the same failure. No tooth has moved, so
    // the refreshed values must still equal the reference exactly.
    EXPECT_NO_THROW(object.UpdateTeethCollision(moved));
    CollisionObject::SetThreadStarter(nullptr);
    EXPECT_EQ(*object.GetCollisionMap(kUpperArch), reference);
  }
}

TEST_F(CollisionTest, MovingTwoNeighboursRefreshesEachTouchedPairOnce) {
  // A reference into the object's own map: the update below shows up in it without asking for the
  // map again.
  CollisionMap& upper = *object.GetCollisionMap(kUpperArch);
  Shift(5, 0.4);
  Shift(6, 0.4);
  const long before = object.GetQueryCount();
  object.UpdateTeethCollision({5, 6});
  // Tooth 5 touches 4-5 and 5-6, tooth 6 touches 5-6 and 6-7. That makes four touches but three
  // distinct pairs, so the shared pair must be measured once.
  EXPECT_EQ(object.GetQueryCount() - before, 3);  // 4-5, 5-6, 6-7
  EXPECT_DOUBLE_EQ(upper.at(4).second, Direct(4, 5));
  EXPECT_DOUBLE_EQ(upper.at(5).second, Direct(5, 6));
  EXPECT_DOUBLE_EQ(upper.at(6).second, Direct(6, 7));
  EXPECT_NE(upper.at(4).second, upper.at(3).second);

  // Teeth outside 1-32, missing or pulled out change nothing.
  const CollisionMap kept = upper;
  const long queries = object.GetQueryCount();
  // The flag is set without notifying the object, so the update has to notice by itself that tooth
  // 9 is out. The other ids lie just beyond both ends of the range or are negative.
  Tooth(9)->SetIsPullOut(true);
  object.UpdateTeethCollision({0, 33, -1, 9});
  EXPECT_EQ(object.GetQueryCount(), queries);
  EXPECT_EQ(upper, kept);
}

TEST_F(CollisionTest, PullOutBridgesTheNeighboursAndPutBackRestores) {
  CollisionMap& upper = *object.GetCollisionMap(kUpperArch);
  // A copy, unlike the reference above it, so it still holds the full jaw after the pull-outs
  // change the map.
  const CollisionMap initial = upper;
  PullOut(8);
  // The entry of the missing tooth disappears and its predecessor takes over: 7-8 and 8-9 become
  // the single pair 7-9, stored under 7.
  EXPECT_EQ(upper.count(8), 0u);
  EXPECT_EQ(upper.at(7).first, 1);
  EXPECT_DOUBLE_EQ(upper.at(7).second, Direct(7, 9));

  Tooth(8)->SetIsPullOut(false);
  object.OnUnPullOutTooth(8);
  EXPECT_EQ(upper, initial);

  // The jaw's last tooth leaves its neighbour without a value.
  PullOut(16);
  // Tooth 15 keeps its entry although no tooth follows it any more; kNoValue marks that there is
  // nothing to measure.
  EXPECT_DOUBLE_EQ(upper.at(15).second, CollisionObject::kNoValue);
  EXPECT_EQ(upper.count(16), 0u);
  // And the first tooth leaves the next one's side-0 entry alone (it has side 1).
  PullOut(1);
  EXPECT_EQ(upper.at(2).first, 1);
  EXPECT_DOUBLE_EQ(upper.at(2).second, initial.at(2).second);
}

TEST_F(CollisionTest, SetValueChangesOnlyAnEntryOfThatSide) {
  CollisionMap map{{3, {1, 0.5}}};
  // Tooth 3 has an entry, but for side 1, so a write for side 0 is ignored. The next call names a
  // tooth without an entry, and none may be created for it.
  object.SetCollisionValue(map, 0, 3, 9.0);
  object.SetCollisionValue(map, 1, 4, 9.0);
  EXPECT_EQ(map, (CollisionMap{{3, {1, 0.5}}}));
  object.SetCollisionValue(map, 1, 3, -0.25);
  EXPECT_EQ(map, (CollisionMap{{3, {1, -0.25}}}));
}

// The block on the upper jaw alone.
class CollisionBlockTest : public CollisionTest {
 protected:
  // The visible jaw is chosen before the block opens, so that opening measures and labels the
  // upper jaw alone.
  void Open() {
    data.SetVisbleArch(kUpperArch);
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
  }
  CollisionLabelObject* Labels() { return block->GetCollisionLabelObject(); }
  // Leader line and value text are counted separately, so a jaw with fifteen labelled pairs gives
  // 30. A label with one of its two actors hidden would show up as an odd number.
  int VisibleActors(ArchType arch) {
    int shown = 0;
    for (int k = 0; k < CollisionLabelObject::kSlots; ++k)
      shown += Labels()->GetLeaderLine(arch, k)->GetVisibility() + Labels()->GetValueActor(arch, k)->GetVisibility();
    return shown;
  }
};

TEST_F(CollisionBlockTest, LabelsShowTheMagnitudeColouredByOverlap) {
  Open();
  CollisionObject* values = block->GetCollsionCalculateObject();
  CollisionMap& upper = *values->GetCollisionMap(kUpperArch);
  ASSERT_EQ(Labels()->GetLabelPositions(kUpperArch).size(), 15u);
  EXPECT_EQ(VisibleActors(kUpperArch), 30);
  EXPECT_EQ(VisibleActors(kLowerArch), 0);

  struct Row {
    ToothID id;
    int slot;
    double value;
    const char* text;
    double red;
  };
  // The slot is the tooth id minus one. Texts carry one decimal and no sign: -0.23 reads "0.2" in
  // red, 1.26 reads "1.3" in blue. A value of -0.004 is negative but rounds to 0.0, and it must be
  // blue like +0.004.
  const Row rows[] = {
      {2, 1, -0.23, "0.2", 1.0}, {10, 9, 0.004, "0.0", 0.0}, {11, 10, -0.004, "0.0", 0.0}, {12, 11, 1.26, "1.3", 0.0}};
  // The chosen values are planted in the block's own map, so the texts below depend on formatting
  // alone and not on the distances in the synthetic case.
  for (const Row& r : rows) values->SetCollisionValue(upper, 1, r.id, r.value);
  Labels()->ShowLabels(kUpperArch);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_STREQ(Labels()->GetValueText(kUpperArch, r.slot)->GetText(), r.text);
    double colour[3];
    Labels()->GetValueActor(kUpperArch, r.slot)->GetProperty()->GetColor(colour);
    EXPECT_EQ(colour[0], r.red);
    EXPECT_EQ(colour[2], 1.0 - r.red);
  }

  // Quadrant 1 labels sit their width towards -x from the leader's tip; quadrant 2 at the tip.
  CVector3d center;
  Labels()->GetArchCenter(center, kUpperArch);
  for (ToothID id : {3, 12}) {
    SCOPED_TRACE(id);
    const int slot = id - 1;
    const CVector3d p = Labels()->GetLabelPositions(kUpperArch).at(id);
    // The leader runs 10 units outwards from the label position, along the line from the arch
    // centre through that position.
    const CVector3d tip = p + (p - center).UnitVector() * 10.0;
    vtkFollower* actor = Labels()->GetValueActor(kUpperArch, slot);
    double b[6];
    actor->GetBounds(b);
    // Tooth 3 lies in quadrant 1, so its text is moved by its own width and ends at the tip; tooth
    // 12 lies in quadrant 2 and starts there. The width comes from the actor's bounds because it
    // varies with the text.
    const double shift = GetToothQuadrant(id) == 1 ? b[1] - b[0] : 0.0;
    EXPECT_NEAR(actor->GetPosition()[0], tip[0] - shift, 1e-6);
    EXPECT_NEAR(actor->GetPosition()[1], tip[1], 1e-6);
  }
  // Without a gum point the label sits between the two origins.
  const CVector3d a = Tooth(4)->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN);
  const CVector3d b = Tooth(5)->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN);
  EXPECT_NEAR((Labels()->GetLabelPositions(kUpperArch).at(4) - (a + b) * 0.5).Length(), 0.0, 1e-9);

  // Seen from above: red leader lines everywhere, one red and three blue values.
  vtkRenderer* renderer = renderWindowManager.GetRenderer();
  renderer->GetActiveCamera()->SetFocalPoint(0, 0, 0);
  renderer->GetActiveCamera()->SetPosition(0, 0, 200);
  renderer->GetActiveCamera()->SetViewUp(0, 1, 0);
  // ResetCamera keeps the viewing direction set above and adjusts the distance so that the visible
  // actors fit the window.
  renderer->ResetCamera();
  window->Render();
  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(window);
  grab->SetInputBufferTypeToRGB();
  // The pixels are read from the back buffer, as the window renders offscreen.
  grab->ReadFrontBufferOff();
  grab->Update();
  vtkNew<vtkPNGWriter> png;
  png->SetFileName((molvra::test::OutputDir() + "/collision_labels_upper.png").c_str());
  png->SetInputConnection(grab->GetOutputPort());
  png->Write();
  vtkImageData* image = grab->GetOutput();
  int red = 0, blue = 0;
  auto* c = static_cast<unsigned char*>(image->GetScalarPointer());
  for (vtkIdType k = 0; k < image->GetNumberOfPoints() * 3; k += 3) {
    // Each comparison adds 0 or 1. The thresholds leave room for pixels that are not pure red or
    // blue, and the white of a bright background fails the low-channel tests.
    red += c[k] > 150 && c[k + 1] < 60 && c[k + 2] < 60;
    blue += c[k + 2] > 150 && c[k] < 60 && c[k + 1] < 60;
  }
  EXPECT_GT(red, 200);
  EXPECT_GT(blue, 100);
}

TEST_F(CollisionBlockTest, BothJawsDropTheValuesAndCloseRemovesTheLabels) {
  Open();
  CollisionObject* values = block->GetCollsionCalculateObject();
  // The number of measurements that opening took, used below as the unit for a full recalculation
  // of the jaw.
  const long once = values->GetQueryCount();
  EXPECT_GT(once, 0);
  manager.OnArchVisible(kBothArch);
  EXPECT_EQ(VisibleActors(kUpperArch) + VisibleActors(kLowerArch), 0);
  manager.OnArchVisible(kUpperArch);
  // Switching to both jaws discarded the stored values, so returning to the upper jaw costs a
  // second full round. Had they been kept, the count would still be at the first one.
  EXPECT_EQ(values->GetQueryCount(), 2 * once);  // computed again
  EXPECT_EQ(VisibleActors(kUpperArch), 30);

  // A move of the shown jaw refreshes its pairs and labels.
  Shift(3, 0.3);
  const long before = values->GetQueryCount();
  block->OnTeethMove({3});
  // Tooth 3 belongs to the pairs 2-3 and 3-4, hence two measurements and not a whole jaw.
  EXPECT_EQ(values->GetQueryCount() - before, 2);
  EXPECT_DOUBLE_EQ(values->GetCollisionMap(kUpperArch)->at(3).second, Direct(3, 4));

  vtkRenderer* renderer = renderWindowManager.GetRenderer();
  const int withLabels = renderer->GetActors()->GetNumberOfItems();
  block->CloseFunctionBlock();
  // Two jaws with fifteen slots of two actors each make 60. Hidden labels count too, since they
  // also sit in the renderer.
  EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), withLabels - 60);
  // A second round must end at the same number, which shows that reopening leaves no extra actors
  // behind.
  block->OpenFunctionBlock();
  block->CloseFunctionBlock();
  EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), withLabels - 60);
}

TEST_F(CollisionBlockTest, AMoveInTheHiddenJawChangesItsValuesButRedrawsOnlyTheShownJaw) {
  Open();
  CollisionObject* values = block->GetCollsionCalculateObject();
  // Asking for the hidden jaw's map makes sure it is filled before the move, so there are old
  // values to compare with.
  CollisionMap& lower = *values->GetCollisionMap(kLowerArch);
  const CollisionMap upperBefore = *values->GetCollisionMap(kUpperArch);
  std::vector<std::string> upperTexts;
  for (int k = 0; k < 15; ++k) upperTexts.push_back(Labels()->GetValueText(kUpperArch, k)->GetText());
  const double before19 = lower.at(19).second, before20 = lower.at(20).second;

  int renders = 0;
  vtkNew<vtkCallbackCommand> count;
  count->SetClientData(&renders);
  // The callback has no captures because VTK takes a plain function pointer; the counter travels
  // as client data. It is a local variable, so the observer is removed before the test ends.
  count->SetCallback([](vtkObject*, unsigned long, void* n, void*) { ++*static_cast<int*>(n); });
  window->AddObserver(vtkCommand::StartEvent, count);
  Shift(20, 0.3);
  block->OnTeethMove({20});
  window->RemoveObserver(count);

  // The lower jaw's pairs of 20 follow the move.
  EXPECT_DOUBLE_EQ(lower.at(19).second, Direct(19, 20));
  EXPECT_DOUBLE_EQ(lower.at(20).second, Direct(20, 21));
  EXPECT_NE(lower.at(19).second, before19);
  EXPECT_NE(lower.at(20).second, before20);
  // Only the upper jaw's labels are laid out and shown, with their old values.
  EXPECT_EQ(VisibleActors(kLowerArch), 0);
  EXPECT_TRUE(Labels()->GetLabelPositions(kLowerArch).empty());
  EXPECT_EQ(VisibleActors(kUpperArch), 30);
  EXPECT_EQ(*values->GetCollisionMap(kUpperArch), upperBefore);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(Labels()->GetValueText(kUpperArch, k)->GetText(), upperTexts[k]) << k;
  // The manager renders after a move; the block itself does not.
  EXPECT_EQ(renders, 0);
}

}  // namespace

namespace {

// A case with standard teeth for the eruption caps and a gum generator.
class CollisionCaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->SetOffScreenRendering(1);
    window->SetSize(320, 240);
    renderWindowManager.Init(window);
    manager.RegisterGenerator(gum = new GingivaFB);
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    gum->SetRenderWindowManager(&renderWindowManager);
    gum->SetFunctionBlockManager(&manager);
    gum->SetMolvraData(&data);
    root = molvra::test::MakeTempDir("collision-case");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // Called by the tests and not by SetUp, since each needs its own set of teeth. The calculator is
  // attached last, when the case is complete.
  void Build(const std::vector<ToothID>& teeth) {
    molvra::test::SyntheticCaseOptions options;
    options.teeth = teeth;
    options.lower = false;
    molvra::test::BuildSyntheticCase(data, root, "case_caps", options);
    data.SetVisbleArch(kUpperArch);
    object.Init(&data);
  }
  // Takes objects instead of ids, so that a cap can stand in for a tooth on either side of the
  // pair.
  static double Between(ToothObject* a, ToothObject* b) {
    return CPolydataMethods::distance_mesh_2_mesh(a->GetToothPolyData(), a->GetToothActor()->GetUserTransform(),
                                                  b->GetToothPolyData(), b->GetToothActor()->GetUserTransform())
        .m_Distance;
  }
  ToothObject* Tooth(ToothID id) { return data.GetMouthObject()->GetToothObject(id); }
  ToothObject* Cap(int key) { return data.GetSproutHatObject()->GetSproutHatTooth(key); }

  vtkNew<vtkRenderWindow> window;
  RenderWindowManager renderWindowManager;
  FunctionBlockManager manager;
  GingivaFB* gum = nullptr;
  MolvraData data;
  CollisionObject object;
  std::string root;
};

}  // namespace

TEST_F(CollisionCaseTest, AVisibleCapStandsForItsToothAndForTheGapItFills) {
  // Tooth 9 is missing; a cap on 7 and one over the gap between 8 and 10 (key 9).
  Build({3, 4, 6, 7, 8, 10, 11});
  SproutHatObject* caps = data.GetSproutHatObject();
  ASSERT_TRUE(caps->AddSproutHat(7, {7}));
  ASSERT_TRUE(caps->AddSproutHat(9, {8, 10}));
  ASSERT_NE(Cap(7), nullptr);
  ASSERT_NE(Cap(9), nullptr);

  struct Row {
    ToothID id;
    ToothObject *first, *second;  // what is measured while the caps are shown
    ToothObject *firstHidden, *secondHidden;
  };
  // Pair 6 meets the cap on its far side and pair 7 on its near side. For pair 8 the cap in the
  // gap replaces tooth 10 as the neighbour; with the cap hidden, 8 is measured across the gap to
  // 10.
  const Row rows[] = {{6, Tooth(6), Cap(7), Tooth(6), Tooth(7)},
                      {7, Cap(7), Tooth(8), Tooth(7), Tooth(8)},
                      {8, Tooth(8), Cap(9), Tooth(8), Tooth(10)}};
  const CollisionMap* shown = object.GetCollisionMap(kUpperArch);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(shown->at(r.id).first, 1);
    EXPECT_DOUBLE_EQ(shown->at(r.id).second, Between(r.first, r.second));
    // Guards the check above: if cap and tooth gave the same distance, the test could not tell
    // which was measured.
    EXPECT_NE(Between(r.first, r.second), Between(r.firstHidden, r.secondHidden));
  }
  // Only a cap on the pair counts: 10-11 is measured on the teeth.
  EXPECT_DOUBLE_EQ(shown->at(10).second, Between(Tooth(10), Tooth(11)));

  // Hidden caps stand for nothing.
  caps->SetSproutHatVisible(kUpperArch, false);
  object.Clear();
  const CollisionMap* hidden = object.GetCollisionMap(kUpperArch);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_DOUBLE_EQ(hidden->at(r.id).second, Between(r.firstHidden, r.secondHidden));
  }

  // A move refreshes the pair on the cap once it is shown again.
  caps->SetSproutHatVisible(kUpperArch, true);
  // Showing the caps again is followed by an update of tooth 6 alone, without Clear. The map
  // pointer fetched while they were hidden is read again afterwards, so the update has to work in
  // place.
  object.UpdateTeethCollision({6});
  EXPECT_DOUBLE_EQ(hidden->at(6).second, Between(Tooth(6), Cap(7)));
}

TEST_F(CollisionCaseTest, LabelsSitOnTheGumPointsTowardsTheNextTooth) {
  Build({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
  CollisionLabelObject labels;
  labels.SetData(&data);
  // Eleven pairs, with or without a gum.
  labels.CalcLabelPositions(kUpperArch);
  ASSERT_EQ(labels.GetLabelPositions(kUpperArch).size(), 11u);

  gum->Update(kUpperArch, false);
  const std::map<int, CVector3d> points = data.GetGingivaObject(kUpperArch)->GetLabialPointsConnectNextTooth();
  ASSERT_FALSE(points.empty());
  labels.CalcLabelPositions(kUpperArch);
  const std::map<ToothID, CVector3d>& positions = labels.GetLabelPositions(kUpperArch);
  EXPECT_EQ(positions.size(), 11u);
  int onGum = 0;
  for (const auto& [id, position] : positions) {
    SCOPED_TRACE(id);
    const auto point = points.find(id);
    // A pair may lack a gum point; it still has a position, but there is nothing to compare it
    // with here.
    if (point == points.end()) continue;
    EXPECT_EQ(position, point->second);
    ++onGum;
  }
  // Keeps the loop from passing by skipping its way through: at least six of the eleven labels
  // must really lie on the gum.
  EXPECT_GT(onGum, 5);
}
