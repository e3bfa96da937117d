/*
 * Builds small synthetic dental cases in a temporary folder and checks what the case model keeps,
 * drops or refuses as a case is saved, closed, loaded and edited. Most tests let
 * BuildSyntheticCase fill a MolvraData under the id "case7" and then work on its MouthObject. The
 * round-trip tests write the case files, close the data, set the folder and id again and load, so
 * whatever they then compare has come from disk. Others stay in memory and pin down lookups,
 * selection, incisor measurements and the mouth frame. The last one watches the process-wide cache
 * of search trees, which outlives a single test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellLocator.h>
#include <vtkIdList.h>
#include <vtkPointData.h>
#include <vtkPointLocator.h>
#include <vtkCellPicker.h>
#include <vtkProp3DCollection.h>

#include "core/CMToLocalXFM.h"
#include <vtkMatrix4x4.h>
#include <vtkTransform.h>

#include "anatomy/PonticTeethObject.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CMeshTree.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/ToothCollision.h"
#include "plan/PrintTagObject.h"
#include "prepare/SeedObject.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"
#include "CaseSignature.h"

namespace fs = std::filesystem;

namespace {

// Every test gets a folder of its own, so the fixed id "case7" and its file names never meet the
// files of another test.
class CaseModelTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = molvra::test::MakeTempDir("case-model"); }
  void TearDown() override { fs::remove_all(dir); }

  // Saves every case file of the model, as the blocks do.
  static void SaveAll(MouthObject* mouth) {
    // A failed ASSERT leaves only this helper, not the test that called it. The saves after it are
    // then skipped, while the calling test runs on with the failure recorded.
    ASSERT_TRUE(mouth->SaveRtdFile());
    ASSERT_TRUE(mouth->SaveSrtdFile());
    ASSERT_TRUE(mouth->SaveTeethTypeData());
    ASSERT_TRUE(mouth->SaveAngleCalBowData());
    ASSERT_TRUE(mouth->SaveCmvCreateTeethBase());
    ASSERT_TRUE(mouth->SaveEnvironmentStateBeforeClose());
  }

  // Loads the saved case into the same MolvraData. Closing comes first so that nothing held in
  // memory can pass for loaded data, and folder and id are set before LoadData needs them. The
  // positions are a second file with a load call of its own, which must report both jaws. Tests
  // that save only the case file therefore do these steps by hand.
  void Reload(MolvraData& data) {
    data.CloseData();
    data.SetWorkPath(dir + "/");
    data.SetCaseId("case7");
    ASSERT_TRUE(data.LoadData());
    bool upper = false, lower = false;
    ASSERT_TRUE(data.GetMouthObject()->LoadEnvironmentStateBeforeClose(upper, lower));
    EXPECT_TRUE(upper);
    EXPECT_TRUE(lower);
  }

  std::string dir;
};

TEST_F(CaseModelTest, SaveCloseLoadGivesTheSameModel) {
  MolvraData data;
  molvra::test::BuildSyntheticCase(data, dir, "case7");
  MouthObject* mouth = data.GetMouthObject();
  mouth->GetToothObject(12)->SetIsPullOut(true);
  SaveAll(mouth);
  // The signature is copied into a string while the model is still open, because Reload closes
  // that model before the comparison.
  const std::string before = CaseSignature(mouth);

  Reload(data);
  // Fetched again after the load, so the test does not depend on the mouth object outliving
  // CloseData.
  mouth = data.GetMouthObject();
  EXPECT_EQ(data.GetLoadStatus(), CaseLoadStatus::CaseFileLoaded);
  EXPECT_EQ(data.GetExistArch(), kBothArch);
  // The default synthetic case has 24 teeth, twelve to a jaw. Pulling out tooth 12 hides its actor
  // but does not lower the count.
  EXPECT_EQ(mouth->GetArchObject(kUpperArch)->GetToothCount(), 12);
  EXPECT_EQ(mouth->GetArchObject(kLowerArch)->GetToothCount(), 12);
  EXPECT_FALSE(mouth->GetToothObject(24)->GetToothActor()->GetVisibility() == 0);
  EXPECT_EQ(mouth->GetToothObject(12)->GetToothActor()->GetVisibility(), 0);  // pulled out
  EXPECT_EQ(FirstDifference(CaseSignature(mouth), before), "");
}

TEST_F(CaseModelTest, LowerFaccDirectionIsNormalisedOnLoad) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.faccLength = 2.0;
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  SaveAll(data.GetMouthObject());
  Reload(data);
  MouthObject* mouth = data.GetMouthObject();
  // Both teeth are saved with a direction of length 2. Upper tooth 5 comes back with length 2 and
  // lower tooth 20 with length 1, so the load rescales the lower jaw and leaves the upper as
  // written.
  EXPECT_NEAR(mouth->GetToothFeatureObject(5)->GetToothFACCDirection().Length(), 2.0, 1e-12);
  EXPECT_NEAR(mouth->GetToothFeatureObject(20)->GetToothFACCDirection().Length(), 1.0, 1e-12);
}

// Reads the file byte by byte instead of through the model, which pins its layout: two 32-bit
// integers as a header, then an id and a type for each tooth. With 24 teeth that makes 8 + 24 * 8
// = 200 bytes.
TEST_F(CaseModelTest, TypeFileListsTeethInAscendingOrder) {
  MolvraData data;
  molvra::test::BuildSyntheticCase(data, dir, "case7");
  ASSERT_TRUE(data.GetMouthObject()->SaveTeethTypeData());
  std::ifstream in(dir + "/UserDataInfo/TeethTypeData.dat", std::ios::binary);
  // Starts at -1 because a stream that failed to open leaves its target alone; starting at 0 would
  // let a missing file pass the check below.
  std::int32_t reserved = -1, count = 0;
  in.read(reinterpret_cast<char*>(&reserved), 4);
  in.read(reinterpret_cast<char*>(&count), 4);
  EXPECT_EQ(reserved, 0);
  ASSERT_EQ(count, 24);
  // The first id must be above 0 and each later one above the id before it, so a repeated tooth
  // fails as well as a misplaced one. A read past the end leaves id at 0 and fails too.
  std::int32_t previous = 0;
  for (int i = 0; i < count; ++i) {
    std::int32_t id = 0, type = 0;
    in.read(reinterpret_cast<char*>(&id), 4);
    in.read(reinterpret_cast<char*>(&type), 4);
    EXPECT_GT(id, previous);
    previous = id;
  }
}

TEST_F(CaseModelTest, LargeJawIsReducedInTheCaseFile) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3};
  options.lower = false;
  options.jawTriangles = 110000;
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  const vtkIdType points = data.GetMouthObject()->GetArchObject(kUpperArch)->GetArchPolyData()->GetNumberOfPoints();
  // Makes sure the jaw starts far above the roughly 30000 points expected after the load;
  // otherwise the last check could pass without any reduction.
  ASSERT_GE(points, 50000);
  ASSERT_TRUE(data.GetMouthObject()->SaveRtdFile());
  // The reduction must work on a copy. Saving may not thin the jaw that is still open in memory.
  EXPECT_EQ(data.GetMouthObject()->GetArchObject(kUpperArch)->GetArchPolyData()->GetNumberOfPoints(), points);
  data.CloseData();
  data.SetWorkPath(dir + "/");
  data.SetCaseId("case7");
  ASSERT_TRUE(data.LoadData());
  const vtkIdType reloaded = data.GetMouthObject()->GetArchObject(kUpperArch)->GetArchPolyData()->GetNumberOfPoints();
  // The reduction need not hit its target exactly, so anything from 28500 to 31500 points is
  // accepted.
  EXPECT_NEAR(reloaded, 30000, 1500);
}

// The teeth of a loaded case are set up side by side; each must end as the
// same meshes set on a tooth alone would: points, cells, normals, links and
// locators that answer the same.
TEST_F(CaseModelTest, LoadedTeethAreSetUpAsAToothSetAlone) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth.clear();
  for (ToothID id = 1; id <= 32; ++id) options.teeth.push_back(id);
  options.toothResolution = 10;
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  SaveAll(data.GetMouthObject());
  Reload(data);

  // Compares two arrays value by value with no tolerance, since the same steps on the same mesh
  // should give the same bits. Two missing arrays count as equal and one missing as different. The
  // shape is checked first because 6 tuples of 1 and 2 tuples of 3 hold equally many values.
  const auto sameValues = [](vtkDataArray* a, vtkDataArray* b) {
    if (!a || !b) return a == b;
    if (a->GetNumberOfTuples() != b->GetNumberOfTuples() || a->GetNumberOfComponents() != b->GetNumberOfComponents())
      return false;
    for (vtkIdType i = 0; i < a->GetNumberOfValues(); ++i)
      if (a->GetVariantValue(i) != b->GetVariantValue(i)) return false;
    return true;
  };
  const auto sameMesh = [&](vtkPolyData* a, vtkPolyData* b) {
    return sameValues(a->GetPoints()->GetData(), b->GetPoints()->GetData()) &&
           sameValues(a->GetPolys()->GetConnectivityArray(), b->GetPolys()->GetConnectivityArray()) &&
           sameValues(a->GetPointData()->GetNormals(), b->GetPointData()->GetNormals()) &&
           sameValues(a->GetCellData()->GetNormals(), b->GetCellData()->GetNormals());
  };
  MouthObject* mouth = data.GetMouthObject();
  int teeth = 0;
  for (ToothID id = 1; id <= 32; ++id) {
    SCOPED_TRACE("tooth " + std::to_string(id));
    ToothObject* loaded = mouth->GetToothObject(id);
    ASSERT_NE(loaded, nullptr);
    ++teeth;
    ToothObject alone(id, nullptr);
    // A fresh mesh that shares the loaded points and triangles but carries no normals or links.
    // The tooth set alone thus has to build its own, and the comparison does not just see the
    // loaded ones twice.
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(loaded->GetToothPolyData()->GetPoints());
    mesh->SetPolys(loaded->GetToothPolyData()->GetPolys());
    alone.SetToothPolyData(mesh);
    alone.SetCrownPolyData(loaded->GetCrownPolyData());
    vtkPolyData* a = loaded->GetToothPolyData();
    vtkPolyData* b = alone.GetToothPolyData();
    // Two empty meshes, or two without normals, would compare as equal below, so these guards rule
    // that out first.
    ASSERT_GT(a->GetNumberOfCells(), 0);
    ASSERT_NE(a->GetPointData()->GetNormals(), nullptr);
    EXPECT_TRUE(sameMesh(a, b));
    EXPECT_TRUE(sameMesh(loaded->GetCrownPolyData(), alone.GetCrownPolyData()));

    // Links: every cell has the same neighbours across its first edge.
    for (vtkIdType c = 0; c < a->GetNumberOfCells(); c += 7) {
      // Every seventh cell is enough of a sample. The ids point into storage owned by the mesh, so
      // the two that form the edge are copied into a list before the mesh is asked anything else.
      const vtkIdType* ids = nullptr;
      vtkIdType n = 0;
      a->GetCellPoints(c, n, ids);
      auto na = vtkSmartPointer<vtkIdList>::New();
      auto nb = vtkSmartPointer<vtkIdList>::New();
      auto edge = vtkSmartPointer<vtkIdList>::New();
      edge->InsertNextId(ids[0]);
      edge->InsertNextId(ids[1]);
      a->GetCellNeighbors(c, edge, na);
      b->GetCellNeighbors(c, edge, nb);
      ASSERT_EQ(na->GetNumberOfIds(), nb->GetNumberOfIds());
      // Compared position by position, so the neighbours must also come in the same order.
      for (vtkIdType k = 0; k < na->GetNumberOfIds(); ++k) EXPECT_EQ(na->GetId(k), nb->GetId(k));
    }

    // Picks on the tooth and the crown right after the load.
    double bounds[6];
    a->GetBounds(bounds);
    for (double f : {-0.5, 0.1, 0.5, 0.9, 1.5}) {
      // The probes run along a diagonal of the bounding box, with y falling while x and z rise.
      // For a box from 0 to 10 on each axis, f = 0.1 gives (1, 9, 1) and f = -0.5 gives (-5, 15,
      // -5). The first and last probes lie outside the box, the other three inside.
      double probe[3] = {bounds[0] + f * (bounds[1] - bounds[0]), bounds[2] + (1 - f) * (bounds[3] - bounds[2]),
                         bounds[4] + f * (bounds[5] - bounds[4])};
      double pa[3], pb[3], da = 0, db = 0;
      // Starting at -1 shows up a search that found nothing: the check for ca >= 0 fails instead
      // of two untouched ids comparing as equal.
      vtkIdType ca = -1, cb = -1;
      int sa = 0, sb = 0;
      loaded->GetToothCellLocator()->FindClosestPoint(probe, pa, ca, sa, da);
      alone.GetToothCellLocator()->FindClosestPoint(probe, pb, cb, sb, db);
      EXPECT_GE(ca, 0);
      EXPECT_EQ(ca, cb);
      EXPECT_EQ(da, db);
      const vtkIdType crownA = loaded->GetCrownPointLocator()->FindClosestPoint(probe);
      EXPECT_GE(crownA, 0);
      EXPECT_EQ(crownA, alone.GetCrownPointLocator()->FindClosestPoint(probe));
      loaded->GetCrownCellLocator()->FindClosestPoint(probe, pa, ca, sa, da);
      alone.GetCrownCellLocator()->FindClosestPoint(probe, pb, cb, sb, db);
      EXPECT_EQ(ca, cb);
    }
  }
  EXPECT_EQ(teeth, 32);
}

TEST_F(CaseModelTest, OwnCaseFileWinsOverOtherRtdNames) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3, 4};
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  // Only the case file is written, which is why the test reloads by hand and does not ask for the
  // saved positions.
  ASSERT_TRUE(data.GetMouthObject()->SaveRtdFile());
  // A stale copy that sorts after the case's own file.
  { std::ofstream(dir + "/case7.rtd.zzz.bak", std::ios::binary) << "stale"; }
  data.CloseData();
  data.SetWorkPath(dir + "/");
  data.SetCaseId("case7");
  EXPECT_TRUE(data.LoadData());
  // The stale file holds only a word, so finding both teeth again proves that case7.rtd was the
  // file read.
  EXPECT_EQ(data.GetMouthObject()->GetArchObject(kUpperArch)->GetToothCount(), 2);
}

TEST_F(CaseModelTest, FoundButBrokenCaseFileLoadsNothingAndIsKept) {
  { std::ofstream(dir + "/case7.rtd", std::ios::binary) << "x"; }
  { std::ofstream(dir + "/s0.stl", std::ios::binary) << "solid x\nendsolid x\n"; }
  MolvraData data;
  data.SetWorkPath(dir + "/");
  data.SetCaseId("case7");
  // A one-byte case file cannot be loaded. The STL file beside it must not be taken as a
  // substitute, hence no jaw exists afterwards.
  EXPECT_FALSE(data.LoadData());
  EXPECT_EQ(data.GetLoadStatus(), CaseLoadStatus::CaseFileBroken);
  EXPECT_FALSE(data.IsExistRtdFile());
  EXPECT_EQ(data.GetExistArch(), kNoArch);
  // Still its single byte: the failed load neither removed nor rewrote the file. Had it been
  // deleted, file_size would throw and the test would fail as well.
  EXPECT_EQ(fs::file_size(dir + "/case7.rtd"), 1u);
}

TEST_F(CaseModelTest, FolderWithoutCaseFileIsANewCase) {
  MolvraData data;
  data.SetWorkPath(dir + "/");
  data.SetCaseId("case7");
  { std::ofstream(dir + "/case7.srtd", std::ios::binary) << "reduced copies are never read"; }
  // LoadData returns false for a new case just as for a broken one, so a caller has to ask
  // GetLoadStatus to tell them apart.
  EXPECT_FALSE(data.LoadData());
  EXPECT_EQ(data.GetLoadStatus(), CaseLoadStatus::NewCase);
  EXPECT_TRUE(fs::is_directory(dir + "/UserDataInfo"));
}

// A model with no case folder (none loaded yet, or closed) has nowhere to
// save: its saves are refused and nothing lands in the program's own folder.
TEST_F(CaseModelTest, SavesWithoutACaseFolderAreRefusedAndWriteNothing) {
  MolvraData data;
  MouthObject* mouth = data.GetMouthObject();
  // The current folder is switched to the empty test folder, so a save that fell back on a
  // relative path would leave its file where the last check looks. It belongs to the whole process
  // and must be restored before TearDown deletes that folder. The loop uses EXPECT, not ASSERT, so
  // a refused expectation cannot skip the restore.
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  struct Save {
    const char* what;
    bool (MouthObject::*save)();
  };
  const Save saves[] = {
      {"case file", &MouthObject::SaveRtdFile},
      {"reduced case file", &MouthObject::SaveSrtdFile},
      {"tooth types", &MouthObject::SaveTeethTypeData},
      {"tooth bases", &MouthObject::SaveCmvCreateTeethBase},
      {"positions", &MouthObject::SaveEnvironmentStateBeforeClose},
      {"mouth frame", &MouthObject::SaveMouthCoordinateInfo},
      {"arch angles", &MouthObject::SaveAngleCalBowData},
  };
  for (const Save& save : saves) {
    SCOPED_TRACE(save.what);
    EXPECT_FALSE((mouth->*save.save)());
  }
  fs::current_path(before);
  // The streamed part is evaluated only when the check fails. That matters here, because an empty
  // folder has no first entry to name.
  EXPECT_TRUE(fs::is_empty(dir)) << fs::directory_iterator(dir)->path();
}

// Follows which objects belong to the program run and which to the open case. The print tag object
// appears with the first load and stays the same object through close and the next load. The
// pontic object is gone after closing and made again by loading.
TEST_F(CaseModelTest, PerCaseObjectsLifecycle) {
  MolvraData data;
  EXPECT_EQ(data.GetPrintTagObject(), nullptr);
  data.SetCaseId("case7");
  MouthObject* mouth = data.GetMouthObject();
  EXPECT_EQ(data.GetMouthObject(), mouth);
  data.SetWorkPath(dir + "/");
  // The result is not checked because the folder is empty: this is a new case, for which LoadData
  // returns false and still makes the objects tested below.
  data.LoadData();
  PrintTagObject* tag = data.GetPrintTagObject();
  ASSERT_NE(tag, nullptr);
  ASSERT_NE(data.GetPonticTeethObject(0), nullptr);
  SeedObject* seed = data.GetSeedObject(1);
  EXPECT_EQ(data.GetSeedObject(1), seed);
  EXPECT_EQ(data.GetToothActor(5), nullptr);
  EXPECT_EQ(mouth->GetArchObject(kUpperArch)->GetToothCount(), 0);

  data.CloseData();
  EXPECT_EQ(data.GetPrintTagObject(), tag);
  EXPECT_EQ(data.GetPonticTeethObject(0), nullptr);
  EXPECT_EQ(data.GetSproutHatObject(), nullptr);
  // Neither folder nor id is set again here, unlike in Reload, and the pontic object must still
  // come back.
  data.LoadData();
  EXPECT_EQ(data.GetPrintTagObject(), tag);
  EXPECT_NE(data.GetPonticTeethObject(0), nullptr);
}

TEST_F(CaseModelTest, LookupsCreateNothing) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {6, 7, 8, 9, 24, 25};
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  MouthObject* mouth = data.GetMouthObject();
  // 0, 33 and -1 lie outside the tooth numbers 1 to 32, while 5 is a valid number without a tooth
  // in this case. The count of 4 afterwards (teeth 6 to 9) shows that asking did not add tooth 5.
  for (ToothID id : {0, 33, -1, 5}) EXPECT_EQ(mouth->GetToothObject(id), nullptr) << id;
  EXPECT_EQ(mouth->GetArchObject(kUpperArch)->GetToothCount(), 4);
  // Counted before the refused CreateToothObject call, so a tooth rejected for its number cannot
  // leave an actor behind in the picker.
  const int picks = mouth->GetToothPicker()->GetPickList()->GetNumberOfItems();
  EXPECT_EQ(mouth->CreateToothObject(40), nullptr);
  EXPECT_EQ(mouth->GetToothPicker()->GetPickList()->GetNumberOfItems(), picks);
  EXPECT_EQ(mouth->GetArchObject(2), nullptr);
  EXPECT_EQ(mouth->GetArchTypeByActor(mouth->GetToothObject(6)->GetToothActor()), kNoArch);
  EXPECT_EQ(mouth->GetArchTypeByActor(mouth->GetArchObject(kLowerArch)->GetArchActor()), kLowerArch);
  EXPECT_EQ(mouth->GetToothIdByActor(mouth->GetToothObject(25)->GetToothActor()), 25);
  EXPECT_EQ(mouth->GetToothIdByActor(nullptr), kNoTooth);
}

TEST_F(CaseModelTest, WalkingAlongTheJaw) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3, 6, 7, 8, 16, 17};
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  MouthObject* mouth = data.GetMouthObject();
  mouth->GetToothObject(7)->SetIsPullOut(true);
  // Tooth 17 exists but sits in the lower jaw, so the walk ends at 16. The step back from 17 stops
  // at the same border.
  EXPECT_EQ(mouth->GetNextTooth(16, false), nullptr);
  EXPECT_EQ(mouth->GetNextTooth(0, false), mouth->GetToothObject(3));
  EXPECT_EQ(mouth->GetPreviousTooth(17, false), nullptr);
  // The second argument decides whether pulled-out teeth are passed over: from 6 the walk reaches
  // 8 with true, and the pulled-out 7 with false.
  EXPECT_EQ(mouth->GetNextTooth(6, true), mouth->GetToothObject(8));
  EXPECT_EQ(mouth->GetNextTooth(6, false), mouth->GetToothObject(7));
  EXPECT_EQ(mouth->GetNextTooth(-1, false), nullptr);
}

TEST_F(CaseModelTest, SelectionAndMoveRecords) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3};
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  MouthObject* mouth = data.GetMouthObject();
  mouth->SetSelectedTeeth({3, 4});
  // An empty list leaves the selection as it is; both ids set before remain, even though tooth 4
  // is not in this case. Clearing takes SetSelectedTooth with a null pointer.
  mouth->SetSelectedTeeth({});
  EXPECT_EQ(mouth->GetSelectedTeeth().size(), 2u);
  mouth->SetSelectedTooth(nullptr);
  EXPECT_TRUE(mouth->GetSelectedTeeth().empty());

  SingleToothMoveInfo info;
  info.values[0] = 42;
  mouth->GetFinalMoveInfo(3, info);
  EXPECT_EQ(info.values[0], 42);  // no record: untouched
  // The Ref variant makes the record when there is none, and writing through it is what the next
  // GetFinalMoveInfo copies out.
  mouth->GetFinalMoveInfoRef(3).values[0] = 7;
  mouth->GetFinalMoveInfo(3, info);
  EXPECT_EQ(info.values[0], 7);
}

TEST_F(CaseModelTest, PullOutStates) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3, 4, 5, 6, 7};
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  MouthObject* mouth = data.GetMouthObject();
  mouth->GetToothObject(3)->SetToothType(2);
  mouth->GetToothObject(4)->SetToothType(3);
  mouth->GetToothObject(5)->SetToothType(4);
  mouth->GetToothObject(6)->SetIsPullOut(true);
  mouth->GetToothObject(6)->SetToothType(2);
  mouth->GetToothObject(7)->SetToothType(0);
  // The result is keyed by FDI number: teeth 3 to 8 become 16 down to 11. The entry 99 is there
  // beforehand to show that the call adds to the map and does not clear it.
  TeethInfoForPullout info{{99, 1}};
  mouth->GetTeethInfoForPullout(kUpperArch, info);
  EXPECT_EQ(info[16], 1);
  EXPECT_EQ(info[15], 2);
  EXPECT_EQ(info[14], 3);
  // Tooth 6 is pulled out and also has type 2. It yields 5 and not the 1 that type 2 gives tooth
  // 3, so being pulled out outranks the type.
  EXPECT_EQ(info[13], 5);
  EXPECT_EQ(info[12], 6);
  // Tooth 8 is not in the case at all, which has a state of its own, apart from pulled out.
  EXPECT_EQ(info[11], 4);
  EXPECT_EQ(info[99], 1);
  // FDI 31 is a lower tooth, and only the upper jaw was asked for.
  EXPECT_EQ(info.count(31), 0u);
}

TEST_F(CaseModelTest, IncisorMeasurements) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {8, 9, 24, 25};
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  MouthObject* mouth = data.GetMouthObject();
  // Tooth 8 gets values far from the others, so using it by mistake would show at once: the
  // overbite would be 1 - 100 = -99 instead of -2.
  mouth->GetToothFeatureObject(8)->SetToothEdgeMiddlePoint(CVector3d(0, 100, 100));
  mouth->GetToothFeatureObject(9)->SetToothEdgeMiddlePoint(CVector3d(0, 3, 5));
  mouth->GetToothFeatureObject(24)->SetToothEdgeMiddlePoint(CVector3d(0, 1, 2));
  mouth->GetToothObject(8)->SetIsPullOut(true);

  double overbite = 0, overjet = 0;
  ASSERT_TRUE(mouth->CalcIncisorEdgePoints(overbite, overjet, true));
  EXPECT_DOUBLE_EQ(overbite, 1 - 3);  // tooth 9 stands in for 8
  EXPECT_DOUBLE_EQ(overjet, 5 - 2);

  // The two key points are averaged: (10 + 20) / 2 = 15 in y and (0 + 10) / 2 = 5 in z. Those
  // replace the edge point (1, 2) of tooth 24, giving 12 and 0.
  std::map<int, CVector3d> keys{{1, CVector3d(0, 10, 0)}, {2, CVector3d(0, 20, 10)}};
  mouth->GetToothFeatureObject(24)->SetKeyPoints(keys);
  ASSERT_TRUE(mouth->CalcIncisorEdgePoints(overbite, overjet, true));
  EXPECT_DOUBLE_EQ(overbite, 15 - 3);  // key points 1 and 2 win over the edge point
  EXPECT_DOUBLE_EQ(overjet, 5 - 5);
}

TEST_F(CaseModelTest, IncisorMeasurementsNeedBothJaws) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {8, 9};
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  // Unlikely start values, so the checks below can tell that a refused measurement writes to
  // neither output.
  double overbite = -7, overjet = -8;
  EXPECT_FALSE(data.GetMouthObject()->CalcIncisorEdgePoints(overbite, overjet, false));
  EXPECT_EQ(overbite, -7);
  EXPECT_EQ(overjet, -8);
}

TEST_F(CaseModelTest, SeedFilesPutTheMouthOriginAtZero) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {3};
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  MouthObject* mouth = data.GetMouthObject();
  mouth->InitMouthCoordinate(false);
  CVector3d origin;
  mouth->GetMouthTransform()->GetLocalOrigin(origin);
  // The origin must first be clearly away from zero; otherwise the zero expected after adding the
  // seed file would prove nothing.
  EXPECT_GT(origin.Length(), 0.1);

  { std::ofstream(dir + "/UserDataInfo/UpArch.rttsd") << ""; }
  // The file is empty, so its mere presence counts.
  EXPECT_TRUE(mouth->HasSeedFiles());
  mouth->InitMouthCoordinate(false);
  mouth->GetMouthTransform()->GetLocalOrigin(origin);
  EXPECT_NEAR(origin.Length(), 0.0, 1e-9);
}

TEST_F(CaseModelTest, MouthFrameFollowsPresentJaws) {
  MolvraData data;
  data.SetWorkPath(dir + "/");
  data.SetCaseId("case7");
  data.LoadData();
  MouthObject* mouth = data.GetMouthObject();
  mouth->InitMouthCoordinate(false);  // no jaw: identity
  vtkMatrix4x4* m = mouth->GetMouthTransform()->GetMatrix();
  // Walks the 16 elements row by row. The diagonal falls on 0, 5, 10 and 15, which are the
  // multiples of 5.
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m->GetElement(i / 4, i % 4), i % 5 == 0 ? 1.0 : 0.0);
}

}  // namespace

// The distance searches keep a tree per mesh in a process-wide cache; the
// trees of a closed case's meshes go with it instead of piling up case after
// case until the cache's budget.
TEST_F(CaseModelTest, ClosingTheCaseDropsTheSearchTreesOfItsMeshes) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth = {8, 9};
  options.lower = false;
  molvra::test::BuildSyntheticCase(data, dir, "case7", options);
  // The cache is shared by the whole process, so trees left by earlier tests have to go before the
  // counts below can mean anything.
  CMeshTree::ClearCache();
  MouthObject* mouth = data.GetMouthObject();
  const ToothCollision apart = CPolydataMethods::distance_mesh_2_mesh(
      mouth->GetToothObject(8)->GetToothPolyData(), nullptr, mouth->GetToothObject(9)->GetToothPolyData(), nullptr);
  EXPECT_GT(apart.m_Distance, -1e9);
  // The distance search above must really have filled the cache, or the zero after closing would
  // hold trivially.
  ASSERT_GT(CMeshTree::CachedTriangles(), 0u);
  data.CloseData();
  EXPECT_EQ(CMeshTree::CachedTriangles(), 0u);
}
