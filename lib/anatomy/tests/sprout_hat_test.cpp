/*
 * Exercises the caps that SproutHatObject keeps per jaw: finding them, moving them with teeth,
 * writing and reading them as binary blocks, refusing bad input and drawing them. Each test gets a
 * fresh synthetic case, then either hand-builds caps with AddCap or goes through AddSproutHat and
 * PlaceSproutHat. Block turns one jaw's caps into bytes, which the tests reload, skip over or
 * damage. Writing a block can also bake a cap's placement into its meshes, so anything to be
 * compared with the state before saving has to be captured before Block is called.
 */
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkImageData.h>
#include <vtkPNGWriter.h>
#include <vtkWindowToImageFilter.h>
#include <vtkProperty.h>
#include <vtkPoints.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>
#include <vtkTransform.h>

#include "movement/AddSproutHatFB.h"
#include "anatomy/ArchSproutHatObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;
using namespace molvra::test;

namespace {

// The fixture works on objects owned elsewhere: m_caps comes from m_data and is never deleted
// here. Members are destroyed in reverse order, so the hold on the standard tooth folder, declared
// first, outlives the case data that reads from it.
class SproutHatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = MakeTempDir("sprout-hat");
    SyntheticCaseOptions options;
    // Upper teeth 5 and 9 are left out on purpose: 9 is the gap between 8 and 10 that the
    // two-tooth caps span. Ids 19 to 21 give the lower jaw some teeth, so wrong-jaw input can use
    // an id that exists.
    options.teeth = {3, 4, 6, 7, 8, 10, 11, 19, 20, 21};
    BuildSyntheticCase(m_data, m_dir, "case1", options);
    m_caps = m_data.GetSproutHatObject();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use m_caps
    // without checking it again.
    ASSERT_NE(m_caps, nullptr);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // A cap as the block builds one: the position's crown at the covered
  // tooth's frame origin, with its root.
  ToothObject* AddCap(ToothID key, const std::vector<ToothID>& covered, double lift = 0.0) {
    ArchSproutHatObject* jaw = m_caps->GetArchSproutHatObject(GetArchTypeOfTooth(key));
    // A one-tooth cap carries its key as id, a two-tooth cap the integer mean of its teeth: {8,
    // 10} gives 9 and {6, 9} gives 15 / 2 = 7. The list must hold one or two ids, since an empty
    // one has no covered[0] to read.
    const ToothID toothId = covered.size() == 1 ? key : (covered[0] + covered[1]) / 2;
    auto cap = std::make_unique<ToothObject>(
        toothId, m_data.GetMouthObject()->GetArchObject(GetArchTypeOfTooth(key))->GetArchTransform());
    cap->SetToothType(6);
    cap->SetCrownPolyData(MakeSyntheticTooth(CrownShapeOfTooth(key), 4).crown);
    // The axes are those of the world, so the lift along z is the cap's whole placement. With lift
    // 0 the matrix is the identity.
    cap->GetCoordinateSystem()->SetFrame(CVector3d(0, 0, lift), CVector3d(1, 0, 0), CVector3d(0, 1, 0),
                                         CVector3d(0, 0, 1));
    // Taken before the move below empties the unique_ptr. The jaw owns the cap from then on, and
    // the pointer serves the tests only until that cap is deleted or cleared.
    ToothObject* raw = cap.get();
    jaw->SetSproutHat(key, std::move(cap), m_caps->GetPicker());
    jaw->SetCoveredTeeth(key, covered);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. A
    // failed root is reported with its key and the cap is still returned.
    EXPECT_TRUE(jaw->BuildSproutHatRoot(key)) << key;
    m_caps->GetPicker()->AddPickList(raw->GetToothActor());
    return raw;
  }

  // Returns the jaw's block as raw bytes. This is not a pure read: saving may replace a cap's
  // meshes and reset its frame, as the round trip test shows.
  std::string Block(ArchType arch) {
    std::ostringstream out(std::ios::binary);
    m_caps->SaveSproutHat(arch, out);
    return out.str();
  }

  // The caps read the shipped standard teeth; tests that write their own set
  // into the same folder must wait until this test is done with it.
  StandardToothFolder m_standardTeeth{StandardToothFolder::Use::kShipped};
  std::string m_dir;
  MolvraData m_data;
  SproutHatObject* m_caps = nullptr;
};

// Three caps lead to tooth 7: key 5 covers it directly, while {6, 8} and {6, 9} both have 7 as
// their integer mean. This lets the test pin down which key wins when several match.
TEST_F(SproutHatTest, LookupsFindCapsByCoveredToothAndByBaseTooth) {
  ToothObject* pair = AddCap(7, {6, 8});
  ToothObject* single = AddCap(5, {7});
  AddCap(9, {6, 9});
  EXPECT_EQ(m_caps->FindSproutHat(7), 5);  // the smaller key of the two over 7
  EXPECT_EQ(m_caps->GetSproutHatTooth(5), single);
  EXPECT_EQ(m_caps->GetSproutHatTooth(7), pair);
  EXPECT_EQ(m_caps->GetSproutHatBaseTooth(9), 7);
  EXPECT_EQ(single->GetToothID(), 5);  // a one-tooth cap carries its key
  EXPECT_EQ(m_caps->FindSproutHatByActor(single->GetToothActor()), 5);
  // A natural tooth's actor, a null actor and a tooth with no cap over it are all answered with
  // -1, so callers can pass whatever was picked.
  EXPECT_EQ(m_caps->FindSproutHatByActor(m_data.GetMouthObject()->GetToothObject(7)->GetToothActor()), -1);
  EXPECT_EQ(m_caps->FindSproutHatByActor(nullptr), -1);
  EXPECT_EQ(m_caps->FindSproutHat(20), -1);
  EXPECT_EQ(m_caps->GetSproutHatCount(kUpperArch), 3);

  // With key 5 gone the same lookup must fall through to the next smallest match, key 7. The
  // pointer held in single is not used after this.
  m_caps->DeleteSproutHat(5);
  EXPECT_EQ(m_caps->FindSproutHat(7), 7);
  // Counted before Clear because Clear must drop the caps yet keep the standard features that the
  // jaw has loaded.
  const std::size_t features = m_caps->GetArchSproutHatObject(kUpperArch)->GetStandardFeatures().size();
  m_caps->Clear();
  EXPECT_EQ(m_caps->GetSproutHatCount(kUpperArch), 0);
  EXPECT_EQ(m_caps->GetArchSproutHatObject(kUpperArch)->GetStandardFeatures().size(), features);
}

TEST_F(SproutHatTest, OneToothCapsFollowTheirToothAndHidingTouchesOnlyCaps) {
  ToothObject* single = AddCap(7, {7});
  ToothObject* pair = AddCap(9, {8, 10});
  ToothObject* tooth = m_data.GetMouthObject()->GetToothObject(7);
  tooth->GetCoordinateSystem()->Translate(1.0, 0.0, 0.0);
  // Tooth 8 is reported as moved although only 7 was. That gives the cap over 8 and 10 a reason to
  // react, and its x translation, element (0, 3), must still stay 0.
  m_caps->OnTeethMove({7, 8});
  EXPECT_TRUE(CCommonMethod::isMatrixEqual(single->GetCoordinateSystem()->GetMatrix(),
                                           tooth->GetCoordinateSystem()->GetMatrix()));
  EXPECT_DOUBLE_EQ(pair->GetCoordinateSystem()->GetMatrix()->GetElement(0, 3), 0.0);

  // Remembered instead of assumed, so the test holds whatever visibility the synthetic case gives
  // its teeth.
  const int toothVisible = tooth->GetToothActor()->GetVisibility();
  m_caps->SetSproutHatVisible(kUpperArch, false);
  EXPECT_EQ(single->GetToothActor()->GetVisibility(), 0);
  EXPECT_EQ(pair->GetToothActor()->GetVisibility(), 0);
  EXPECT_EQ(tooth->GetToothActor()->GetVisibility(), toothVisible);
  m_caps->SetSproutHatVisible(kBothArch, true);
  EXPECT_EQ(single->GetToothActor()->GetVisibility(), 1);
  EXPECT_EQ(m_caps->GetSproutHatCount(kUpperArch), 2);
}

TEST_F(SproutHatTest, BlockRoundTripKeepsKeysTeethCrownsAndTransforms) {
  AddCap(7, {7});
  ToothObject* gap = AddCap(9, {8, 10}, 0.5);
  // Together with the 0.5 lift this puts a real offset in the gap cap's frame, so the save has
  // something to bake.
  gap->GetCoordinateSystem()->Translate(0.0, 2.0, 0.0);
  double before[6];
  // Actor bounds are in world space and include the actor's matrix. Moving the placement from the
  // frame into the mesh must therefore leave them the same.
  gap->GetToothActor()->GetBounds(before);
  const std::string upper = Block(kUpperArch);
  double after[6];
  gap->GetToothActor()->GetBounds(after);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(before[k], after[k], 1e-6) << "the bake moved the cap on screen";
  // Over the gap there is no base tooth: the placement went into the meshes.
  vtkMatrix4x4* written = gap->GetCoordinateSystem()->GetMatrix();
  // k / 4 is the row and k % 4 the column. k % 5 is 0 just for 0, 5, 10 and 15, the diagonal, so
  // this compares with the identity matrix.
  for (int k = 0; k < 16; ++k) EXPECT_DOUBLE_EQ(written->GetElement(k / 4, k % 4), k % 5 == 0 ? 1.0 : 0.0);
  // A jaw without caps is still written, as a 32-bit count of zero and nothing more.
  EXPECT_EQ(Block(kLowerArch), std::string(4, '\0'));
  // MOLVRA_FUZZ_SEED_DIR: leave the block there for the cap-block fuzz target
  // (its first byte picks the jaw).
  if (const char* seeds = std::getenv("MOLVRA_FUZZ_SEED_DIR"))
    std::ofstream(std::string(seeds) + "/caps.bin", std::ios::binary) << '\0' << upper;

  // A second object over the same case, so loading leaves the originals in m_caps for comparison.
  SproutHatObject copy(&m_data);
  std::istringstream in(upper, std::ios::binary);
  ASSERT_TRUE(copy.LoadSproutHat(kUpperArch, in));
  // Loading must consume the block to its last byte and no further, or data following it in a
  // longer stream would be read from the wrong place. After a read past the end tellg would give
  // -1.
  EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(upper.size()));
  ASSERT_EQ(copy.GetSproutHatCount(kUpperArch), 2);
  for (ToothID key : {7, 9}) {
    ToothObject* original = m_caps->GetSproutHatTooth(key);
    ToothObject* loaded = copy.GetSproutHatTooth(key);
    ASSERT_NE(loaded, nullptr) << key;
    EXPECT_EQ(loaded->GetToothID(), original->GetToothID());
    EXPECT_EQ(loaded->GetToothType(), 6);
    EXPECT_EQ(loaded->GetCrownPolyData()->GetNumberOfPoints(), original->GetCrownPolyData()->GetNumberOfPoints());
    // A record holds one mesh, the crown. More points in the whole tooth than in the crown show
    // that loading built the root again.
    EXPECT_GT(loaded->GetToothPolyData()->GetNumberOfPoints(), loaded->GetCrownPolyData()->GetNumberOfPoints());
    std::vector<ToothID> a, b;
    copy.GetArchSproutHatObject(kUpperArch)->GetCoveredTeeth(key, a);
    m_caps->GetArchSproutHatObject(kUpperArch)->GetCoveredTeeth(key, b);
    EXPECT_EQ(a, b);
    for (int k = 0; k < 16; ++k)
      EXPECT_DOUBLE_EQ(loaded->GetCoordinateSystem()->GetMatrix()->GetElement(k / 4, k % 4),
                       original->GetCoordinateSystem()->GetMatrix()->GetElement(k / 4, k % 4));
  }
  // Writing what was read gives the same bytes.
  std::ostringstream again(std::ios::binary);
  copy.SaveSproutHat(kUpperArch, again);
  EXPECT_EQ(again.str(), upper);
}

// Keys 7 and 8 both sit over tooth 7. Writing by base tooth instead of by key would lose one of
// them or make the count disagree with the records.
TEST_F(SproutHatTest, TwoCapsOverOneBaseToothAreBothWrittenAndCounted) {
  AddCap(7, {7});
  AddCap(8, {7});
  const std::string upper = Block(kUpperArch);
  std::istringstream in(upper, std::ios::binary);
  std::int32_t count = 0;
  ASSERT_TRUE(CBinaryStream::ReadInt32(in, count));
  EXPECT_EQ(count, 2);
  std::int32_t firstKey = 0;
  ASSERT_TRUE(CBinaryStream::ReadInt32(in, firstKey));
  EXPECT_EQ(firstKey, 7);
  // Back to the count, because skipping expects to start at the head of the block, not after the
  // two integers just read.
  in.seekg(0);
  EXPECT_TRUE(SproutHatObject::SkipSproutHat(in, kUpperArch));
  EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(upper.size()));
}

TEST_F(SproutHatTest, AnUntouchedOneToothCapIsWrittenUnchanged) {
  ToothObject* single = AddCap(7, {7});
  m_caps->AddAllActorsToRenderer();  // onto its tooth
  const vtkIdType points = single->GetCrownPolyData()->GetNumberOfPoints();
  double p0[3];
  single->GetCrownPolyData()->GetPoint(0, p0);
  // Kept as an address: a bake puts a new mesh in place, so the same pointer afterwards shows that
  // the crown was left alone, which equal point counts could not.
  vtkPolyData* crown = single->GetCrownPolyData();
  Block(kUpperArch);
  EXPECT_EQ(single->GetCrownPolyData().Get(), crown) << "baked although it sat exactly on its tooth";
  EXPECT_EQ(single->GetCrownPolyData()->GetNumberOfPoints(), points);
}

// Bytes of a block with one cap, then damaged in each way listed.
TEST_F(SproutHatTest, DamagedBlocksAreRefusedAndTheCapsStayAsTheyWere) {
  AddCap(7, {7});
  const std::string good = Block(kUpperArch);
  // Finds where the covered-tooth count starts by measuring from the end. Behind the mesh come
  // that count, one tooth id (4 bytes each) and the frame, whose size is taken by writing the same
  // frame once more. The test thus depends on neither the mesh's length nor the frame's.
  const std::size_t meshEnd = good.size() - 4 * 2 - [&] {
    std::ostringstream frame(std::ios::binary);
    m_caps->GetSproutHatTooth(7)->GetCoordinateSystem()->WriteToFile(frame);
    return frame.str().size();
  }();
  // Overwrites one integer in a copy of the good block. Offset 0 is the cap count, 4 the key, 8
  // the tooth id, meshEnd the covered count and meshEnd + 4 the covered tooth. memcpy is used
  // because the offset need not be aligned.
  auto withInt = [&](std::size_t at, std::int32_t value) {
    std::string bytes = good;
    std::memcpy(&bytes[at], &value, 4);
    return bytes;
  };
  std::string noise(good.size(), '\0');
  // A fixed formula instead of a random generator, so a failure repeats. The first four bytes come
  // out as 0, 187, 119 and 51, which is a huge cap count in either byte order.
  for (std::size_t k = 0; k < noise.size(); ++k) noise[k] = static_cast<char>((k * 2654435761u) >> 13);
  struct Damage {
    const char* what;
    std::string bytes;
  };
  // The cuts end in successive parts of the record: 8 bytes are just count and key, and 40 reach
  // past the 12 bytes ahead of the mesh. The rows using withInt keep the length, so apart from the
  // count of 2, which runs out of records, they test the values themselves.
  const Damage damages[] = {
      {"cut inside the count", good.substr(0, 2)},
      {"cut after the key", good.substr(0, 8)},
      {"cut inside the mesh", good.substr(0, 40)},
      {"cut inside the frame", good.substr(0, good.size() - 3)},
      {"count 33", withInt(0, 33)},
      {"count 2 with one record", withInt(0, 2)},
      {"key of the other jaw", withInt(4, 20)},
      {"key 0", withInt(4, 0)},
      {"tooth id of the other jaw", withInt(8, 25)},
      {"three covered teeth", withInt(meshEnd, 3)},
      {"no covered teeth", withInt(meshEnd, 0)},
      {"covered tooth of the other jaw", withInt(meshEnd + 4, 30)},
      {"random bytes", noise},
  };
  // A record around a crown of our choosing.
  auto withCrown = [&](vtkPolyData* crown) {
    // Writes the fields in block order: count, key, tooth id, crown mesh, covered count, covered
    // tooth, frame. All but the crown is valid, so a refusal can be blamed on the crown.
    std::ostringstream out(std::ios::binary);
    CBinaryStream::WriteInt32(out, 1);
    CBinaryStream::WriteInt32(out, 7);
    CBinaryStream::WriteInt32(out, 7);
    CPolydataMethods::WritepdInToFile(out, crown, 0);
    CBinaryStream::WriteInt32(out, 1);
    CBinaryStream::WriteInt32(out, 7);
    m_caps->GetSproutHatTooth(7)->GetCoordinateSystem()->WriteToFile(out);
    return out.str();
  };
  auto mesh = [](std::vector<std::vector<vtkIdType>> cells, bool lines) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    // The points (0,0), (1,1), (2,4) and (3,9) lie on a parabola, so no three are in line and
    // three different indices give a true triangle.
    for (int k = 0; k < 4; ++k) points->InsertNextPoint(k, k * k, 1.0);
    auto array = vtkSmartPointer<vtkCellArray>::New();
    for (const auto& cell : cells) array->InsertNextCell(static_cast<vtkIdType>(cell.size()), cell.data());
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->SetPoints(points);
    if (lines)
      out->SetLines(array);
    else
      out->SetPolys(array);
    return out;
  };
  // These blocks are complete and readable; just the cells are unfit. In the first one the bad
  // triangle follows a good one, so checking the first cell alone would not catch it.
  const Damage crowns[] = {
      {"a triangle that repeats a point", withCrown(mesh({{0, 1, 2}, {1, 1, 3}}, false))},
      {"a quad", withCrown(mesh({{0, 1, 2, 3}}, false))},
      {"a crown of lines", withCrown(mesh({{0, 1}, {1, 2}}, true))},
      {"an empty crown", withCrown(mesh({}, false))},
  };
  {
    // The same record with a sound crown is taken.
    SproutHatObject other(&m_data);
    // Loaded into another object, so m_caps keeps its own cap at key 7. Without this positive case
    // the refusals below could come from a mistake in withCrown.
    std::istringstream in(withCrown(mesh({{0, 1, 2}, {1, 3, 2}}, false)), std::ios::binary);
    EXPECT_TRUE(other.LoadSproutHat(kUpperArch, in));
  }
  // Added after the good block was taken, so the jaw now holds a cap that no block contains. If
  // loading cleared the jaw before finding the damage, the count of 2 or this pointer would
  // change.
  ToothObject* kept = AddCap(9, {8, 10});
  std::vector<const Damage*> all;
  for (const Damage& d : damages) all.push_back(&d);
  for (const Damage& d : crowns) all.push_back(&d);
  for (const Damage* damage : all) {
    const Damage& d = *damage;
    std::istringstream in(d.bytes, std::ios::binary);
    EXPECT_FALSE(m_caps->LoadSproutHat(kUpperArch, in)) << d.what;
    EXPECT_EQ(m_caps->GetSproutHatCount(kUpperArch), 2) << d.what;
    EXPECT_EQ(m_caps->GetSproutHatTooth(9), kept) << d.what;
    // A fresh stream, since the load has already used up the other. Skipping is held to the same
    // checks as loading, so a damaged block is noticed even when its caps are not wanted.
    std::istringstream skip(d.bytes, std::ios::binary);
    EXPECT_FALSE(SproutHatObject::SkipSproutHat(skip, kUpperArch)) << d.what;
  }
}

// The caps saved with the case come back from the position file and the
// block shows them on opening without being opened itself.
TEST_F(SproutHatTest, StoredCapsAreShownWhenTheCaseIsOpened) {
  ToothObject* tooth = m_data.GetMouthObject()->GetToothObject(7);
  tooth->GetCoordinateSystem()->Translate(0.5, 0.0, 0.0);
  AddCap(7, {7});
  AddCap(9, {8, 10}, 0.5);
  AddCap(FDIToToothID(36), {FDIToToothID(36) - 1, FDIToToothID(36) + 1});
  // Saved before Clear, which leaves the position file as the one source the caps can come back
  // from.
  ASSERT_TRUE(m_data.GetMouthObject()->SaveEnvironmentStateBeforeClose());
  m_caps->Clear();
  tooth->GetCoordinateSystem()->Translate(0.5, 0.0, 0.0);  // moved again after the save

  bool upper = false, lower = false;
  ASSERT_TRUE(m_data.GetMouthObject()->LoadEnvironmentStateBeforeClose(upper, lower));
  ASSERT_EQ(m_caps->GetSproutHatCount(kUpperArch), 2);
  ASSERT_EQ(m_caps->GetSproutHatCount(kLowerArch), 1);

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  window->SetSize(320, 240);
  interactor->SetRenderWindow(window);
  // The block is given the address of views, so views is declared first and destroyed after it.
  RenderWindowManager views;
  views.Init(window);
  AddSproutHatFB block;
  block.SetRenderWindowManager(&views);
  block.SetMolvraData(&m_data);
  block.ShowSproutWhenLoadData();
  EXPECT_FALSE(block.GetIsFBOpened());
  for (ToothID key : {7, 9, FDIToToothID(36)}) {
    ToothObject* cap = m_caps->GetSproutHatTooth(key);
    ASSERT_NE(cap, nullptr) << key;
    EXPECT_TRUE(views.GetRenderer()->HasViewProp(cap->GetToothActor())) << key;
    EXPECT_EQ(cap->GetToothActor()->GetVisibility(), 1) << key;
  }
  // The one-tooth cap stands on its tooth as it is now.
  EXPECT_TRUE(CCommonMethod::isMatrixEqual(m_caps->GetSproutHatTooth(7)->GetCoordinateSystem()->GetMatrix(),
                                           tooth->GetCoordinateSystem()->GetMatrix()));

  std::vector<int> fdis;
  block.GetSproutHatVector(fdis);
  // The expected order is the upper jaw by rising key, then the lower jaw, all as FDI numbers.
  EXPECT_EQ(fdis, (std::vector<int>{ToothIDToFDI(7), ToothIDToFDI(9), 36}));
  // The block takes FDI numbers where m_caps takes tooth ids, so this removes the cap stored under
  // FDIToToothID(36).
  block.DeleteSproutHat(36);
  block.DeleteSproutHat(11);  // an empty position
  fdis.clear();
  block.GetSproutHatVector(fdis);
  EXPECT_EQ(fdis, (std::vector<int>{ToothIDToFDI(7), ToothIDToFDI(9)}));
}

TEST_F(SproutHatTest, CapsAreBuiltFromTheStandardCrownAndFittedOverTheirTeeth) {
  ToothObject* tooth = m_data.GetMouthObject()->GetToothObject(7);
  // Moves the tooth before the cap is built, so matching matrices prove that the cap took over the
  // tooth's current frame and not a default one.
  tooth->GetCoordinateSystem()->Translate(0.0, 0.7, 0.0);
  ASSERT_TRUE(m_caps->AddSproutHat(7, {7}));
  ASSERT_TRUE(m_caps->AddSproutHat(9, {8, 10}));
  auto pose = vtkSmartPointer<vtkTransform>::New();
  ASSERT_TRUE(m_caps->PlaceSproutHat(7, pose));
  ASSERT_TRUE(m_caps->PlaceSproutHat(9, pose));

  ToothObject* single = m_caps->GetSproutHatTooth(7);
  ToothObject* pair = m_caps->GetSproutHatTooth(9);
  ASSERT_NE(single, nullptr);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(single->GetToothType(), 6);
  EXPECT_EQ(pair->GetToothID(), 9);
  EXPECT_LT((single->GetCoordinateSystem()->GetAxis1() - tooth->GetCoordinateSystem()->GetAxis1()).Length(), 1e-9);
  EXPECT_LT((single->GetCoordinateSystem()->GetAxis3() - tooth->GetCoordinateSystem()->GetAxis3()).Length(), 1e-9);
  EXPECT_TRUE(CCommonMethod::isMatrixEqual(single->GetCoordinateSystem()->GetMatrix(),
                                           tooth->GetCoordinateSystem()->GetMatrix()));
  // The crown sits where the tooth's crown is, in the tooth's own terms (the
  // box centres agree up to how the turn changes the cap's box).
  double capBox[6], toothBox[6];
  // Both boxes are in mesh coordinates, before the frames apply. Minimum plus maximum is twice the
  // centre, so the tolerance of 1.0 lets the centres differ by 0.5 on each axis.
  single->GetCrownPolyData()->GetBounds(capBox);
  tooth->GetCrownPolyData()->GetBounds(toothBox);
  for (int axis = 0; axis < 3; ++axis)
    EXPECT_NEAR(capBox[2 * axis] + capBox[2 * axis + 1], toothBox[2 * axis] + toothBox[2 * axis + 1], 1.0);
  // Over the gap: midway between the two teeth, no transform of its own.
  CoordinateSystem* a = m_data.GetMouthObject()->GetToothObject(8)->GetCoordinateSystem();
  CoordinateSystem* b = m_data.GetMouthObject()->GetToothObject(10)->GetCoordinateSystem();
  // The frame origins are compared in world space, which fits the pair's mesh because that cap's
  // own matrix carries no placement.
  const CVector3d middle = (a->GetWorldPoint(ROTATE_CENTER_ORIGIN) + b->GetWorldPoint(ROTATE_CENTER_ORIGIN)) * 0.5;
  double pairBox[6];
  pair->GetCrownPolyData()->GetBounds(pairBox);
  const CVector3d pairCentre((pairBox[0] + pairBox[1]) / 2, (pairBox[2] + pairBox[3]) / 2,
                             (pairBox[4] + pairBox[5]) / 2);
  EXPECT_LT((pairCentre - middle).Length(), 3.0);
  EXPECT_EQ(pair->GetCoordinateSystem()->GetMatrix()->GetElement(1, 3), 0.0);
  for (ToothObject* cap : {single, pair}) {
    EXPECT_GT(cap->GetToothPolyData()->GetNumberOfCells(), cap->GetCrownPolyData()->GetNumberOfCells());
    EXPECT_GT(cap->GetBoundaryLinePolyData()->GetNumberOfPoints(), 8);
  }

  // One-tooth caps follow; the two-tooth one stays.
  m_data.GetMouthObject()->GetToothObject(8)->GetCoordinateSystem()->Translate(1.0, 0.0, 0.0);
  tooth->GetCoordinateSystem()->Translate(1.0, 0.0, 0.0);
  m_caps->OnTeethMove({7, 8});
  EXPECT_TRUE(CCommonMethod::isMatrixEqual(single->GetCoordinateSystem()->GetMatrix(),
                                           tooth->GetCoordinateSystem()->GetMatrix()));
  EXPECT_EQ(pair->GetCoordinateSystem()->GetMatrix()->GetElement(0, 3), 0.0);
}

// The developer dump of baked caps: nothing unless its folder is set, then
// one STL per baked cap.
TEST_F(SproutHatTest, BakedCapsAreDumpedOnlyIntoAConfiguredFolder) {
  ToothObject* cap = AddCap(7, {7});
  const std::string dump = m_dir + "/dump";
  fs::create_directories(dump);
  cap->GetCoordinateSystem()->GetTransform()->Translate(0.5, 0.0, 0.0);
  Block(kUpperArch);
  EXPECT_TRUE(fs::is_empty(dump));

  m_caps->SetDebugDumpFolder(dump);
  // Moved again because the first Block already baked the earlier shift. A one-tooth cap sitting
  // exactly on its tooth is not baked, and then nothing would be dumped.
  cap->GetCoordinateSystem()->GetTransform()->Translate(0.5, 0.0, 0.0);
  Block(kUpperArch);
  const std::string file = dump + "/SPROUTHAT7.stl";
  ASSERT_TRUE(fs::is_regular_file(file));
  vtkNew<vtkSTLReader> reader;
  reader->SetFileName(file.c_str());
  reader->Update();
  // Equal cell counts show that the dump holds the whole tooth with its root, not just the crown.
  EXPECT_EQ(reader->GetOutput()->GetNumberOfCells(), cap->GetToothPolyData()->GetNumberOfCells());
}

TEST_F(SproutHatTest, RefusedCapsChangeNothing) {
  ASSERT_TRUE(m_caps->AddSproutHat(7, {7}));
  ToothObject* cap = m_caps->GetSproutHatTooth(7);
  struct Refusal {
    const char* what;
    ToothID key;
    std::vector<ToothID> covered;
    // The expected return value. A repeated key reports success, yet the existing cap and its
    // covered tooth must stay, which the checks in the loop confirm.
    bool taken;
  };
  const Refusal refusals[] = {
      {"a covered tooth of the other jaw", 6, {6, 20}, false},
      {"a key of the other jaw", 20, {6}, false},
      {"no covered teeth", 5, {}, false},
      {"three covered teeth", 5, {4, 5, 6}, false},
      {"a key out of range", 40, {7}, false},
      {"a taken key keeps its cap", 7, {8, 10}, true},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(m_caps->AddSproutHat(r.key, r.covered), r.taken) << r.what;
    EXPECT_EQ(m_caps->GetSproutHatCount(kUpperArch), 1) << r.what;
    EXPECT_EQ(m_caps->GetSproutHatCount(kLowerArch), 0) << r.what;
    EXPECT_EQ(m_caps->GetSproutHatTooth(7), cap) << r.what;
    std::vector<ToothID> covered;
    m_caps->GetArchSproutHatObject(kUpperArch)->GetCoveredTeeth(7, covered);
    EXPECT_EQ(covered, std::vector<ToothID>{7}) << r.what;
  }
}

// A cap in the gap between 8 and 10, seen along the crowns: it fills the gap
// where the picture without it shows the background.
TEST_F(SproutHatTest, ScreenshotOfACapOverAGap) {
  vtkNew<vtkRenderWindow> window;
  window->SetSize(480, 360);
  window->SetOffScreenRendering(1);
  vtkNew<vtkRenderer> renderer;
  renderer->SetBackground(0.1, 0.1, 0.2);
  window->AddRenderer(renderer);
  for (ToothID id : {6, 7, 8, 10, 11}) {
    vtkActor* actor = m_data.GetMouthObject()->GetToothObject(id)->GetToothActor();
    actor->VisibilityOn();
    renderer->AddActor(actor);
  }
  renderer->GetActiveCamera()->SetViewUp(0, 0, -1);
  // Fits the view to the actors added so far. The test does not reset the camera again, so both
  // pictures can be compared pixel by pixel.
  renderer->ResetCamera();
  auto grab = [&] {
    window->Render();
    vtkNew<vtkWindowToImageFilter> filter;
    filter->SetInput(window);
    filter->ReadFrontBufferOff();
    filter->Update();
    auto image = vtkSmartPointer<vtkImageData>::New();
    // Copied so that each picture stands on its own after the filter is gone.
    image->DeepCopy(filter->GetOutput());
    return image;
  };
  vtkSmartPointer<vtkImageData> without = grab();
  // Set before the cap is added, because the test never puts the cap's actor into the scene
  // itself.
  m_caps->SetRenderer(renderer);
  ASSERT_TRUE(m_caps->AddSproutHat(9, {8, 10}));
  ASSERT_TRUE(m_caps->PlaceSproutHat(9, nullptr));
  ToothObject* cap = m_caps->GetSproutHatTooth(9);
  // An orange whose red is far above its blue, while the background has more blue than red. The
  // colour test below relies on that difference.
  cap->GetToothActor()->GetProperty()->SetColor(1.0, 0.6, 0.1);
  vtkSmartPointer<vtkImageData> with = grab();
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputData(with);
  writer->SetFileName((OutputDir() + "/sprout_hat_over_gap.png").c_str());
  writer->Write();

  double box[6];
  cap->GetToothActor()->GetBounds(box);
  // Projects the middle of the cap's box through the current camera to pixel coordinates, which
  // match the picture's indices because it was grabbed at window size.
  renderer->SetWorldPoint((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2, 1.0);
  renderer->WorldToDisplay();
  const double* centre = renderer->GetDisplayPoint();
  int changed = 0, orange = 0;
  // Looks at 13 by 13 = 169 pixels around that point and wants more than 100 to pass each test,
  // which leaves room for edges and shading. The patch must lie inside the picture, as
  // GetScalarPointer gives null outside it.
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx) {
      const int x = static_cast<int>(centre[0]) + dx, y = static_cast<int>(centre[1]) + dy;
      const auto* a = static_cast<unsigned char*>(without->GetScalarPointer(x, y, 0));
      const auto* b = static_cast<unsigned char*>(with->GetScalarPointer(x, y, 0));
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30) ++changed;
      if (b[0] > b[2] + 40) ++orange;
    }
  EXPECT_GT(changed, 100) << "the cap does not show in the gap";
  EXPECT_GT(orange, 100) << "the gap does not show the cap's colour";
}

}  // namespace
