/*
 * Drives the seed-picking side of the split-teeth block: simulated clicks or direct calls put
 * seeds on a synthetic jaw, and the checks read ids, cutting-line records, flags, actors and saved
 * files back. Tests that work on one jaw open its picking step first; those for no chosen jaw,
 * folder deletion and progress do not. Clicks also need the camera turned to the crowns before a
 * tooth tip is converted to a pixel. Seeds and cutting-line records run in parallel by index, so
 * adding, inserting, deleting and sorting must change both together.
 */
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <vtkCamera.h>
#include <vtkPointLocator.h>

#include "seedtest_fixture.h"

using namespace seedtest;

namespace {

// Opening the picking step sets up a view of its own, so LookFromCrowns has to run after
// OpenPicking and before the first ClickTooth.
class SeedPickingTest : public SeedBlockTest {
 protected:
  // Looks at the jaw from the side its crowns point to.
  void LookFromCrowns(ArchType arch) {
    double centre[3];
    Jaw(arch)->GetArchPolyData()->GetCenter(centre);
    vtkCamera* camera = Renderer()->GetActiveCamera();
    camera->SetFocalPoint(centre);
    // Lower crowns are seen from +z and upper ones from -z. ResetCamera keeps this direction and
    // changes the distance to fit the scene, so the 200 matters only for its sign.
    camera->SetPosition(centre[0], centre[1], centre[2] + (arch == kLowerArch ? 200 : -200));
    camera->SetViewUp(0, 1, 0);
    Renderer()->ResetCamera();
    Renderer()->ResetCameraClippingRange();
    window->Render();
  }
  // Clicks the tip of a synthetic tooth.
  void ClickTooth(ArchType arch, int tooth, int releaseDx = 0) {
    int x, y;
    // A tip outside the window fails the test here, but the assertion returns from this helper
    // only, and the calling test carries on without the click.
    ASSERT_TRUE(Display(Tip(arch, tooth), x, y));
    Click(x, y, releaseDx);
  }
  std::vector<int> Ids(ArchType arch) {
    std::vector<int> ids;
    for (int i = 0; i < Seeds(arch)->GetSeedCount(); ++i) ids.push_back(Seeds(arch)->GetSeed(i).toothId);
    return ids;
  }
  bool IsJawVertex(ArchType arch, const CVector3d& p) {
    vtkPolyData* mesh = Jaw(arch)->GetArchPolyData();
    vtkNew<vtkPointLocator> locator;
    locator->SetDataSet(mesh);
    locator->BuildLocator();
    // The nearest vertex has to equal p itself. A point inside a triangle also has a nearest
    // vertex, but differs from it and is rejected.
    return CVector3d(mesh->GetPoint(locator->FindClosestPoint(p.Data()))) == p;
  }
};

TEST_F(SeedPickingTest, ClicksOnTheLowerJawAddSeedsInPickingOrder) {
  OpenPicking(kLowerArch);
  LookFromCrowns(kLowerArch);
  ClickTooth(kLowerArch, 30);
  ClickTooth(kLowerArch, 20);
  ClickTooth(kLowerArch, 25);
  // Whatever their places, the ids follow the clicks.
  EXPECT_EQ(Ids(kLowerArch), (std::vector<int>{17, 18, 19}));
  // Each new seed gets its own record at once, while the flag says that the lines still have to be
  // traced.
  EXPECT_TRUE(Seeds(kLowerArch)->GetLinesOutdated());
  EXPECT_EQ(block->GetCuttingLines(kLowerArch).size(), 3u);
  EXPECT_TRUE(Renderer()->HasViewProp(Seeds(kLowerArch)->GetSeed(0).sphereActor));

  // A camera drag is no click; four pixels still are.
  ClickTooth(kLowerArch, 22, 5);
  // The release was 5 pixels from the press, so the count stays at 3; the next click moves 4 and
  // adds the fourth seed.
  EXPECT_EQ(Seeds(kLowerArch)->GetSeedCount(), 3);
  ClickTooth(kLowerArch, 22, 4);
  EXPECT_EQ(Seeds(kLowerArch)->GetSeedCount(), 4);

  int x, y;
  // This pixel lies on tooth 27, so the refusals below come from the operate step and not from a
  // miss.
  ASSERT_TRUE(Display(Tip(kLowerArch, 27), x, y));
  for (OperateStep step : {4, 5, 10, 11}) {
    manager.SetOperateStep(step);
    EXPECT_FALSE(block->PickSeedPoint(x, y)) << step;
  }
  EXPECT_EQ(Seeds(kLowerArch)->GetSeedCount(), 4);
  // Back at the lower jaw's picking step, so that the next refusal can only come from the pixel.
  manager.SetOperateStep(9);
  EXPECT_FALSE(block->PickSeedPoint(2, 2));  // beside the jaw
}

TEST_F(SeedPickingTest, FinishingRefusesClicksUntilEditSeedThenClicksInsert) {
  OpenPicking(kLowerArch);
  LookFromCrowns(kLowerArch);
  for (int tooth : {19, 21, 23, 27, 29}) ClickTooth(kLowerArch, tooth);
  block->OnFinishPickSeedPoint(kLowerArch);
  ASSERT_TRUE(Seeds(kLowerArch)->GetPickFinished());
  // With picking finished this click must be ignored. The same click is repeated after EditSeed,
  // where it has to count.
  ClickTooth(kLowerArch, 25);
  EXPECT_EQ(Seeds(kLowerArch)->GetSeedCount(), 5);

  block->EditSeed();
  EXPECT_EQ(manager.GetOperateStep(), 9);
  // The reference points were derived from the old seeds, so reopening the picking drops them.
  EXPECT_EQ(Seeds(kLowerArch)->GetReferencePointCount(), 0);
  ClickTooth(kLowerArch, 25);
  ASSERT_EQ(Seeds(kLowerArch)->GetSeedCount(), 6);
  // Tooth 25 lies between the third and fourth seeds along the arch.
  EXPECT_EQ(Ids(kLowerArch), (std::vector<int>{17, 18, 19, 20, 21, 22}));
  // The new seed must stand at index 3, between teeth 23 and 27. The ids alone could not show
  // this, as they would also run from 17 to 22 had it been appended. The tolerance allows for the
  // tip being rounded to a whole pixel.
  EXPECT_LT((Seeds(kLowerArch)->GetSeed(3).seedPoint - Tip(kLowerArch, 25)).Length(), 1.5);
  EXPECT_EQ(block->GetCuttingLines(kLowerArch).size(), 6u);
  EXPECT_FALSE(Seeds(kLowerArch)->GetIdsProvisional());

  const int before = ActorCount();
  // Here -1 acts on the lower jaw, the one being worked on. Its six sphere actors leave the
  // renderer, and ids are provisional again.
  block->ClearAllSeeds(-1);
  EXPECT_EQ(ActorCount(), before - 6);
  EXPECT_TRUE(Seeds(kLowerArch)->GetIdsProvisional());
  EXPECT_FALSE(block->GetInsertMode());
  // Insert mode is off after clearing, so this click starts a new list at id 17.
  ClickTooth(kLowerArch, 29);
  EXPECT_EQ(Ids(kLowerArch), (std::vector<int>{17}));

  // Fifteen more seeds bring the jaw to 16, its limit. After that neither a click nor a direct
  // insertion may add another.
  for (int k = 1; k < 16; ++k) ASSERT_TRUE(block->AddToothSeedPoint(kLowerArch, -1, k, 0, 0));
  ClickTooth(kLowerArch, 22);
  EXPECT_EQ(Seeds(kLowerArch)->GetSeedCount(), 16);
  EXPECT_FALSE(block->InsertToothSeedPoint(kLowerArch, 0, 0, 0));
}

TEST_F(SeedPickingTest, FinishingMakesSixReferencePointsOnTheJawOnce) {
  OpenPicking(kLowerArch);
  const CVector3d tip = Tip(kLowerArch, 20);
  block->AddToothSeedPoint(kLowerArch, -1, tip[0], tip[1], tip[2]);
  Seeds(kLowerArch)->SetLinesOutdated(false);
  block->OnFinishPickSeedPoint(kLowerArch);
  // With one seed and no outdated lines, finishing makes no reference points and leaves the
  // picking open.
  EXPECT_EQ(Seeds(kLowerArch)->GetReferencePointCount(), 0);
  EXPECT_FALSE(Seeds(kLowerArch)->GetPickFinished());

  for (int tooth : {23, 25, 27, 29}) {
    const CVector3d p = Tip(kLowerArch, tooth);
    block->AddToothSeedPoint(kLowerArch, -1, p[0], p[1], p[2]);
  }
  Seeds(kLowerArch)->SetLinesOutdated(true);
  manager.SetOperateStep(9);
  block->OnFinishPickSeedPoint(kLowerArch);
  ASSERT_EQ(Seeds(kLowerArch)->GetReferencePointCount(), 6);
  EXPECT_TRUE(Seeds(kLowerArch)->GetPickFinished());
  EXPECT_EQ(manager.GetUpdatedOperateStep(kLowerArch), 9);
  for (int i = 0; i < 6; ++i) {
    // Reference points only guide the line tracing: they belong to no tooth and have no sphere to
    // show or pick.
    EXPECT_EQ(Seeds(kLowerArch)->GetReferencePoint(i).toothId, -1);
    EXPECT_FALSE(Seeds(kLowerArch)->GetReferencePoint(i).sphereActor);
    EXPECT_TRUE(IsJawVertex(kLowerArch, Seeds(kLowerArch)->GetReferencePoint(i).seedPoint)) << i;
  }
  const std::string path = folder + "UserDataInfo/DownArch.rttsd";
  // The file takes 12 bytes plus 28 for each seed, 152 for these five. The six reference points
  // add nothing to it.
  EXPECT_EQ(FileBytes(path).size(), 12u + 28u * 5);

  // With the file gone, a second write would show. Finishing again must neither write nor compute
  // the reference points anew.
  fs::remove(path);
  const CVector3d first = Seeds(kLowerArch)->GetReferencePoint(0).seedPoint;
  block->OnFinishPickSeedPoint(kLowerArch);
  EXPECT_EQ(Seeds(kLowerArch)->GetReferencePointCount(), 6);
  EXPECT_EQ(Seeds(kLowerArch)->GetReferencePoint(0).seedPoint, first);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(SeedPickingTest, DetectedSeedsComeInToothOrderOnTheJaw) {
  const CVector3d nan(std::numeric_limits<double>::quiet_NaN(), 0, 0);
  struct Row {
    const char* name;
    std::map<std::string, CVector3d> extra;
  };
  // Each row adds predictions that have to be dropped without disturbing the three good ones: a
  // coordinate that is not a number, a point too far from the jaw, or a key that names no upper
  // tooth.
  const Row rows[] = {
      {"three teeth", {}},
      {"NaN point", {{"12", nan}}},
      {"50 mm off the jaw", {{"13", Tip(kUpperArch, 6) + CVector3d(0, 0, -50)}}},
      {"no tooth of the jaw", {{"99", Tip(kUpperArch, 5)}, {"31", Tip(kUpperArch, 5)}, {"x", Tip(kUpperArch, 5)}}},
  };
  OpenPicking(kUpperArch);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    block->ClearAllSeeds(kUpperArch);
    // The keys are FDI numbers: 16, 11 and 21 become ids 3, 8 and 9. The map hands them over as
    // 11, 16, 21, which is 8, 3, 9, so the expected order shows that the block sorts by id.
    std::map<std::string, CVector3d> predictions = {
        {"16", Tip(kUpperArch, 3)}, {"11", Tip(kUpperArch, 8)}, {"21", Tip(kUpperArch, 9)}};
    predictions.insert(row.extra.begin(), row.extra.end());
    // Counted after clearing, so that spheres left from the row before do not distort the
    // comparison.
    const int actors = ActorCount();
    block->SetPredictionSeedPointFromAI(kUpperArch, predictions, false);
    EXPECT_EQ(Ids(kUpperArch), (std::vector<int>{3, 8, 9}));
    EXPECT_FALSE(Seeds(kUpperArch)->GetIdsProvisional());
    EXPECT_FALSE(Seeds(kUpperArch)->GetLinesOutdated());
    EXPECT_TRUE(Seeds(kUpperArch)->GetPickFinished());
    EXPECT_EQ(Seeds(kUpperArch)->GetReferencePointCount(), 6);
    EXPECT_EQ(ActorCount(), actors);  // markers taken out again
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsJawVertex(kUpperArch, Seeds(kUpperArch)->GetSeed(i).seedPoint));
  }
  // The last argument decides about saving: the calls above passed false and left no file, while
  // the one below passes true and writes 12 + 28 * 2 = 68 bytes.
  EXPECT_FALSE(fs::exists(folder + "UserDataInfo/UpArch.rttsd"));
  block->ClearAllSeeds(kUpperArch);
  block->SetPredictionSeedPointFromAI(kUpperArch, {{"11", Tip(kUpperArch, 8)}, {"12", Tip(kUpperArch, 7)}}, true);
  EXPECT_EQ(FileBytes(folder + "UserDataInfo/UpArch.rttsd").size(), 12u + 28u * 2);
}

// Seeds on an arc of the upper jaw in the plane y = 0: seed k at arch
// parameter k, 6 mm apart.
CVector3d OnArc(double t) {
  // The parameter may be fractional or lie beyond the seeds: 1.4 gives x = -11.6 and z of about
  // -2.69, between seeds 1 and 2, and -0.6 lies before seed 0.
  const double x = 6 * t - 20;
  return CVector3d(x, 0, -0.02 * x * x);
}

TEST_F(SeedPickingTest, InsertionFindsItsNeighboursAndMakesRoom) {
  struct Row {
    const char* name;
    std::vector<int> ids;
    double at;  // arch parameter of the click
    std::vector<int> after;
    int position;  // of the new seed
  };
  // The ids have to rise along the arch, so neighbours move when no id is free between them. In 9,
  // 10, 11, 13 a click at 1.4 takes 11 and pushes the old 11 to 12, while 13 stays. In 3, 4, 5 the
  // same click takes 4 and moves 3 and 4 down to 2 and 3. At the ends of the range, 1 and 16, the
  // whole row shifts the other way. A single seed gives no direction, so the new one is appended
  // even at -3.
  const Row rows[] = {
      {"free id between", {2, 4}, 0.4, {2, 3, 4}, 1},
      {"shift up in quadrant 2", {9, 10, 11, 13}, 1.4, {9, 10, 11, 12, 13}, 2},
      {"no room above before the last seed", {9, 10, 11, 12, 13, 16}, 1.4, {8, 9, 10, 11, 12, 13, 16}, 2},
      {"shift down in quadrant 1", {3, 4, 5}, 1.4, {2, 3, 4, 5}, 2},
      {"beyond the last", {4, 5, 6}, 2.6, {4, 5, 6, 7}, 3},
      {"before the first", {4, 5, 6}, -0.6, {3, 4, 5, 6}, 0},
      {"before the lowest id", {1, 2, 3}, -0.6, {1, 2, 3, 4}, 0},
      {"beyond the highest id", {14, 15, 16}, 2.6, {13, 14, 15, 16}, 3},
      {"one seed appends", {7}, -3, {7, 8}, 1},
  };
  OpenPicking(kUpperArch);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    block->ClearAllSeeds(kUpperArch);
    for (std::size_t k = 0; k < row.ids.size(); ++k) {
      const CVector3d p = OnArc(static_cast<double>(k));
      ASSERT_TRUE(block->AddToothSeedPoint(kUpperArch, row.ids[k], p[0], p[1], p[2]));
    }
    const CVector3d q = OnArc(row.at);
    ASSERT_TRUE(block->InsertToothSeedPoint(kUpperArch, q[0], q[1], q[2]));
    EXPECT_EQ(Ids(kUpperArch), row.after);
    // The ids cannot tell the new seed from a shifted neighbour; its exact position at the
    // expected index can.
    EXPECT_EQ(Seeds(kUpperArch)->GetSeed(row.position).seedPoint, q);
    EXPECT_EQ(block->GetCuttingLines(kUpperArch).size(), row.after.size());
    EXPECT_TRUE(Seeds(kUpperArch)->GetLinesOutdated());
    EXPECT_FALSE(Seeds(kUpperArch)->GetIdsProvisional());
  }
  block->ClearAllSeeds(kUpperArch);
  for (int k = 0; k < 16; ++k) {
    const CVector3d p = OnArc(k);
    block->AddToothSeedPoint(kUpperArch, k + 1, p[0], p[1], p[2]);
  }
  // All 16 ids of the jaw are taken, so no shift can make room.
  EXPECT_FALSE(block->InsertToothSeedPoint(kUpperArch, 0, 0, 0));
  EXPECT_EQ(Seeds(kUpperArch)->GetSeedCount(), 16);
}

TEST_F(SeedPickingTest, DeleteKeepsRecordsWithTheirSeedsAndIgnoresBadIndices) {
  OpenPicking(kUpperArch);
  for (int k = 0; k < 4; ++k) block->AddToothSeedPoint(kUpperArch, 3 + k, k, 0, 0);
  std::vector<CuttingLineInfo>& lines = block->GetCuttingLines(kUpperArch);
  // Empty actors serve as tags here: comparing the pointers later shows which record travelled
  // with which seed.
  for (int k = 0; k < 4; ++k) lines[k].toothActor = vtkSmartPointer<vtkActor>::New();
  const vtkSmartPointer<vtkActor> third = lines[2].toothActor;
  // Just below the range, one past the last index and far beyond: none may remove anything.
  for (int bad : {-1, 4, 100}) block->DeleteSeed(kUpperArch, bad);
  EXPECT_EQ(Seeds(kUpperArch)->GetSeedCount(), 4);
  block->DeleteSeed(kUpperArch, 1);
  EXPECT_EQ(Ids(kUpperArch), (std::vector<int>{3, 5, 6}));
  // Seed 1 had id 4. Its record has to go with it, so the record of id 5 moves from index 2 to
  // index 1.
  EXPECT_EQ(lines[1].toothActor, third);

  // Sorting moves the records along with the seeds.
  Seeds(kUpperArch)->SetToothId(0, 9);
  // The ids read 9, 5, 6 before the sort. Id 5 comes first afterwards and must bring its record to
  // index 0.
  block->SortSeedsAndLines(kUpperArch);
  EXPECT_EQ(Ids(kUpperArch), (std::vector<int>{5, 6, 9}));
  EXPECT_EQ(lines[0].toothActor, third);
}

TEST_F(SeedPickingTest, NoJawChosenDoesNothing) {
  // With both arches visible there is no single jaw to work on, so adding, inserting, picking and
  // loading return false, and EditSeed leaves the step at 3.
  data.SetVisbleArch(kBothArch);
  manager.OpenFunctionBlcok(FB_SPLIT_TEETH);
  manager.SetOperateStep(3);
  EXPECT_FALSE(block->AddToothSeedPoint(kBothArch, 1, 0, 0, 0));
  EXPECT_FALSE(block->InsertToothSeedPoint(kBothArch, 0, 0, 0));
  EXPECT_FALSE(block->PickSeedPoint(400, 300));
  block->EditSeed();
  EXPECT_EQ(manager.GetOperateStep(), 3);
  block->ClearAllSeeds(-1);
  EXPECT_FALSE(block->LoadSeedAndCuttingLineFromFile(kBothArch));
}

TEST_F(SeedPickingTest, DeleteDirStaysInsideTheCaseFolder) {
  fs::create_directories(folder + "record/old/inner");
  fs::create_directories(root + "/outside");
  EXPECT_FALSE(block->deleteDir(root + "/outside"));
  EXPECT_FALSE(block->deleteDir(folder));
  // This path starts with the case folder but resolves to its parent, so comparing the text of the
  // prefix would not be enough to refuse it.
  EXPECT_FALSE(block->deleteDir(folder + "record/../.."));
  EXPECT_TRUE(fs::exists(root + "/outside"));
  // Only a folder below the case folder may go, together with its contents; its own parent stays.
  EXPECT_TRUE(block->deleteDir(folder + "record/old"));
  EXPECT_FALSE(fs::exists(folder + "record/old"));
  EXPECT_TRUE(fs::exists(folder + "record"));
}

TEST_F(SeedPickingTest, ProgressNotifiesAndKeepsHundredAsOne) {
  struct Percents : Observer {
    void Update(const SubjectContent& content, void* payload) override {
      // The payload is a ProgressInfo only for this content, so the check has to come before the
      // cast.
      if (content == SC_PROGRESS) seen.push_back(static_cast<ProgressInfo*>(payload)->percent);
    }
    std::vector<int> seen;
  } observer;
  block->AddObserver(&observer);
  block->UpdateProgress(40);
  EXPECT_EQ(block->GetProgressValue(), 40);
  block->UpdateProgress(100);
  // Observers are told 100, while the stored value becomes 1.
  EXPECT_EQ(block->GetProgressValue(), 1);
  // The observer is local to this test and the block outlives it, so it has to be taken off before
  // the scope ends.
  block->RemoveObserver(&observer);
  EXPECT_EQ(observer.seen, (std::vector<int>{40, 100}));
}

}  // namespace
