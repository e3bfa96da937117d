/*
 * Checks how upper and lower teeth are paired, how deep each pair interpenetrates and how the
 * depths become colours on the tooth meshes. Synthetic crowns stand a known gap apart, so a
 * contact depth or a move of gap + d has a known result of -d. A forced update rebuilds the pairs
 * and measures them on several threads; a tooth update measures again after a move. The threaded
 * results are held against a fresh object, against runs in which threads fail to start, and
 * against one direct query per pair, mostly with exact equality.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkLinearTransform.h>
#include <vtkMapper.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "arch/OcclusalInterferenceObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/OcclusalContactCase.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;
using namespace molvra::test;

namespace {

class OcclusalContactsTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(m_dir); }

  // Fills m_data and keeps the options, so that tests can compute moves from m_options.gap. The
  // returned object comes from the mouth of m_data, which lives as long as the fixture.
  OcclusalInterferenceObject* Build(const OcclusalCaseOptions& options = OcclusalCaseOptions()) {
    m_dir = MakeTempDir("occlusal-contacts");
    BuildOcclusalCase(m_data, m_dir, "case1", options);
    m_options = options;
    return m_data.GetMouthObject()->GetOcclusalInterferenceObject();
  }
  ToothObject* Tooth(ToothID id) { return m_data.GetMouthObject()->GetToothObject(id); }
  // The smallest "colorLup" value of the tooth mesh (or of the given object's), 1 when absent.
  static double LowestColour(ToothObject* tooth) {
    // Deeper bands have lower values and 1 is the plain colour, so the minimum is the band of the
    // deepest coloured vertex.
    vtkDataArray* colours = tooth->GetToothPolyData()->GetPointData()->GetArray("colorLup");
    if (!colours) return 1.0;
    double lowest = 1.0;
    for (vtkIdType i = 0; i < colours->GetNumberOfTuples(); ++i) lowest = std::min(lowest, colours->GetTuple1(i));
    return lowest;
  }
  // Tells whether the actor draws its scalars at all; the colour array may exist while this is
  // off.
  static bool Coloured(ToothObject* tooth) { return tooth->GetToothActor()->GetMapper()->GetScalarVisibility(); }

  std::string m_dir;
  MolvraData m_data;
  OcclusalCaseOptions m_options;
};

using Row = std::array<ToothID, 3>;

TEST_F(OcclusalContactsTest, OneJawAloneHasNoPairsAndEveryToothKeepsItsPlainColour) {
  OcclusalCaseOptions options;
  options.lower = false;
  OcclusalInterferenceObject* contacts = Build(options);
  contacts->Update(true);
  EXPECT_TRUE(contacts->GetIntersectionPoints().empty());
  for (ToothID id = 1; id <= 16; ++id) {
    // The places are the facing tooth, the one before it and the one after it; -1 marks an empty
    // place.
    EXPECT_EQ(contacts->GetOpposingTeeth(id), (Row{-1, -1, -1})) << id;
    contacts->ShowToothDepthColour(id, true);
    EXPECT_FALSE(Coloured(Tooth(id))) << id;
    // A tooth without contact reads 0.0 here, not the 10.0 that marks it in the depth map.
    EXPECT_EQ(contacts->GetToothMinDepth(id), 0.0) << id;
  }
}

TEST_F(OcclusalContactsTest, FacingTeethFormOnePairEachAndTheLastToothOfAJawHasNoAfter) {
  OcclusalInterferenceObject* contacts = Build();
  contacts->Update(true);
  // The facing tooth is 33 minus the id, followed by its neighbours with the next lower and next
  // higher id: 8 gives 25, 24 and 26. For tooth 1 the third would be 33, which does not exist. For
  // tooth 17 it would be 17, in its own jaw, so both end in -1.
  EXPECT_EQ(contacts->GetOpposingTeeth(8), (Row{25, 24, 26}));
  EXPECT_EQ(contacts->GetOpposingTeeth(25), (Row{8, 7, 9}));
  EXPECT_EQ(contacts->GetOpposingTeeth(1), (Row{32, 31, -1}));  // FDI 48 ends the lower jaw
  EXPECT_EQ(contacts->GetOpposingTeeth(17), (Row{16, 15, -1}));
  const std::vector<IntersectionPoints>& pairs = contacts->GetIntersectionPoints();
  int found = 0;
  for (const IntersectionPoints& entry : pairs) {
    // Either order of the two ids is accepted, but the pair must be there just once.
    if ((entry.toothA == 8 && entry.toothB == 25) || (entry.toothA == 25 && entry.toothB == 8)) ++found;
    // No pair may also be listed with its teeth swapped. The address comparison keeps an entry
    // from being held against itself.
    for (const IntersectionPoints& other : pairs)
      if (&other != &entry)
        EXPECT_FALSE(other.toothA == entry.toothB && other.toothB == entry.toothA)
            << entry.toothA << "-" << entry.toothB;
  }
  EXPECT_EQ(found, 1);
  // 32 teeth with three places each give 96 at most. Listing each pair once leaves 16 facing pairs
  // and 15 for each neighbouring side, 46 in all.
  EXPECT_LE(pairs.size(), 96u);
  // Every upper tooth faces its own position and both neighbours: two pairs of its own at the jaw's ends.
  EXPECT_EQ(pairs.size(), 16u + 15u + 15u);
}

TEST_F(OcclusalContactsTest, ContactsOfKnownDepthReadThatDepthAndTeethWithoutPenetrationReadTen) {
  OcclusalCaseOptions options;
  // Keyed by the upper tooth; the facing lower one reads the same depth: 8 with 25 and 3 with 30.
  options.contactDepths = {{8, 0.3}, {3, 0.5}};
  OcclusalInterferenceObject* contacts = Build(options);
  contacts->Update(true);
  EXPECT_NEAR(contacts->GetToothMinDepth(8), -0.3, 0.02);
  EXPECT_NEAR(contacts->GetToothMinDepth(25), -0.3, 0.02);
  EXPECT_NEAR(contacts->GetToothMinDepth(3), -0.5, 0.02);
  EXPECT_EQ(contacts->GetToothMinDepth(9), 0.0);
  std::map<ToothID, double> depths;
  contacts->GetTeethDepthInfo(depths);
  EXPECT_NEAR(depths[8], -0.3, 0.02);
  EXPECT_NEAR(depths[30], -0.5, 0.02);
  // In this map 10.0 stands for no penetration, where GetToothMinDepth() gives 0.0 for the same
  // tooth.
  EXPECT_EQ(depths[9], 10.0);
  EXPECT_EQ(depths[24], 10.0);
  EXPECT_TRUE(contacts->HasDepthInfo(8));
  EXPECT_FALSE(contacts->HasDepthInfo(9));
  // Only penetrating vertices are kept, and the pair depth is the deepest.
  for (const IntersectionPoints& entry : contacts->GetIntersectionPoints()) {
    for (const auto& point : entry.pointDepthsA) EXPECT_LT(point.second, 0.0);
    for (const auto& point : entry.pointDepthsB) EXPECT_LT(point.second, 0.0);
    if (entry.toothA == 8 && entry.toothB == 25) EXPECT_NEAR(entry.pairDepth, -0.3, 0.02);
    // Without penetration the pair depth is the positive distance between the meshes, so it stays
    // useful while the vertex lists are empty.
    if (entry.toothA == 9 && entry.toothB == 24) EXPECT_NEAR(entry.pairDepth, 1.0, 0.3);
  }

  // A map merged into keeps its smaller values.
  std::map<ToothID, double> merged = {{8, -2.0}, {9, 3.0}};
  // Tooth 8 offers about -0.3 against the -2.0 already there, and tooth 9 offers 10.0 against 3.0,
  // so both entries stay.
  contacts->GetTeethDepthInfo(merged);
  EXPECT_EQ(merged[8], -2.0);
  EXPECT_EQ(merged[9], 3.0);
}

TEST_F(OcclusalContactsTest, AnUnforcedUpdateKeepsABuiltListAndAToothUpdateFollowsItsMove) {
  OcclusalInterferenceObject* contacts = Build();
  contacts->Update(true);
  EXPECT_EQ(contacts->GetToothMinDepth(25), 0.0);
  // Lower 25 rises by the gap and 0.3 more into upper 8.
  Tooth(25)->GetCoordinateSystem()->GetTransform()->Translate(0, m_options.gap + 0.3, 0);
  // The list is already built, so an unforced update leaves the depths as they were, although the
  // tooth has moved.
  contacts->Update(false);
  EXPECT_EQ(contacts->GetToothMinDepth(25), 0.0);
  // Measuring tooth 25 again also changes what its partner reads: a rise of gap + 0.3 gives both
  // teeth about -0.3.
  contacts->UpdateTooth(25, false);
  EXPECT_NEAR(contacts->GetToothMinDepth(25), -0.3, 0.02);
  EXPECT_NEAR(contacts->GetToothMinDepth(8), -0.3, 0.02);
  contacts->Update(true);
  EXPECT_NEAR(contacts->GetToothMinDepth(8), -0.3, 0.02);
}

// A second full update keeps the entries of the pairs it finds again: what
// it leaves must be what a first update gives.
TEST(OcclusalUpdateAgainTest, AFullUpdateAfterAChangeListsWhatAFirstUpdateLists) {
  const OcclusalCaseOptions options = [] {
    OcclusalCaseOptions o;
    o.contactDepths = {{8, 0.3}, {9, 0.2}, {12, 0.1}};
    return o;
  }();
  auto move = [](MouthObject* mouth, ToothID id, double x, double y, double z) {
    CoordinateSystem* frame = mouth->GetToothObject(id)->GetCoordinateSystem();
    frame->GetTransform()->Translate(x, y, z);
    frame->UpdateTransform();
  };
  // One alteration made between two full updates of the same object; `what` names it in a failure.
  struct Change {
    const char* what;
    std::function<void(MouthObject*)> apply;
  };
  // Tooth 8 slides 3.0 along z out of its contact, 26 rises 0.25 past the gap into the upper
  // teeth, and 9 loses its contact by being pulled out. The last row changes nothing, so reused
  // entries must also survive a plain repeat.
  const Change changes[] = {
      {"out of contact", [&](MouthObject* m) { move(m, 8, 0, 0, 3.0); }},
      {"into contact", [&](MouthObject* m) { move(m, 26, 0, options.gap + 0.25, 0); }},
      {"pulled out", [](MouthObject* m) { m->GetToothObject(9)->SetIsPullOut(true); }},
      {"nothing", [](MouthObject*) {}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const std::string dir = MakeTempDir("occlusal-again");
    MolvraData data;
    BuildOcclusalCase(data, dir, "case1", options);
    OcclusalInterferenceObject* contacts = data.GetMouthObject()->GetOcclusalInterferenceObject();
    contacts->Update(true);
    change.apply(data.GetMouthObject());
    contacts->Update(true);
    // A separate object on the same data has no earlier entries to keep, so its list serves as the
    // reference. It is not the mouth's own and must be given the data before its update.
    OcclusalInterferenceObject first;
    first.SetMolvraData(&data);
    first.Update(true);
    const std::vector<IntersectionPoints>& again = contacts->GetIntersectionPoints();
    const std::vector<IntersectionPoints>& fresh = first.GetIntersectionPoints();
    ASSERT_EQ(again.size(), fresh.size());
    int behind = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      SCOPED_TRACE(std::to_string(fresh[i].toothA) + "-" + std::to_string(fresh[i].toothB));
      // Entries are compared by index and without tolerance, so their order and each stored depth
      // must agree as well.
      EXPECT_EQ(again[i].toothA, fresh[i].toothA);
      EXPECT_EQ(again[i].toothB, fresh[i].toothB);
      EXPECT_EQ(again[i].pointDepthsA, fresh[i].pointDepthsA);
      EXPECT_EQ(again[i].pointDepthsB, fresh[i].pointDepthsB);
      EXPECT_EQ(again[i].pairDepth, fresh[i].pairDepth);
      // Counts the penetrating vertices over all pairs. Were it zero, the comparisons above would
      // only have matched empty lists; the contact at tooth 12 remains in each row.
      behind += static_cast<int>(fresh[i].pointDepthsA.size() + fresh[i].pointDepthsB.size());
    }
    EXPECT_GT(behind, 0);
    fs::remove_all(dir);
  }
}

TEST_F(OcclusalContactsTest, AnExtractedToothFacesNothingAndItsOwnPairsAreNotMeasured) {
  OcclusalCaseOptions options;
  options.contactDepths = {{8, 0.3}, {9, 0.3}};
  OcclusalInterferenceObject* contacts = Build(options);
  Tooth(25)->SetIsPullOut(true);  // faces 8
  Tooth(9)->SetIsPullOut(true);   // an upper tooth: toothA of its pairs
  contacts->Update(true);
  // Covers both jaws: neither extracted tooth may appear in any of the three places of any tooth.
  for (ToothID id = 1; id <= 32; ++id)
    for (ToothID other : contacts->GetOpposingTeeth(id)) {
      EXPECT_NE(other, 25) << id;
      EXPECT_NE(other, 9) << id;
    }
  // Pairs that have the extracted tooth as toothA may stay in the list, but they must carry the
  // no-contact depth of 10.0 and no vertices.
  for (const IntersectionPoints& entry : contacts->GetIntersectionPoints())
    if (entry.toothA == 9) {
      EXPECT_EQ(entry.pairDepth, 10.0) << entry.toothB;
      EXPECT_TRUE(entry.pointDepthsA.empty() && entry.pointDepthsB.empty());
    }
  EXPECT_EQ(contacts->GetToothMinDepth(9), 0.0);
}

TEST_F(OcclusalContactsTest, AVisibleCapStandsInAsBodyMeshAndColouredMeshAHiddenOneOnlyAsMeshB) {
  // One cap on one tooth, visible or hidden, and what tooth 8 then reads. Upper teeth are mesh A
  // of their pairs and lower ones mesh B.
  struct Case {
    const char* what;
    ToothID capOn;
    bool visible;
    double depthOf8;  // expected minimum depth of tooth 8
  };
  // A cap on mesh A counts only while visible, whereas a cap on mesh B counts even when hidden.
  // The cap's crown reaches gap + 0.45 towards the other jaw, which closes the gap and leaves a
  // depth of 0.45.
  const Case cases[] = {
      {"visible cap on upper 8 reaches lower 25", 8, true, -0.45},
      {"hidden cap on upper 8 is not mesh A", 8, false, 0.0},
      {"hidden cap on lower 25 is mesh B", 25, false, -0.45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row has its own data and directory, so a cap from one row cannot affect the next.
    MolvraData data;
    const std::string dir = MakeTempDir("occlusal-caps");
    BuildOcclusalCase(data, dir, "case1");
    ToothObject* cap =
        AddOcclusalCaseCap(data, c.capOn, OcclusalCaseCrown(c.capOn, OcclusalCaseOptions().gap + 0.45, {}), c.visible);
    OcclusalInterferenceObject* contacts = data.GetMouthObject()->GetOcclusalInterferenceObject();
    contacts->Update(true);
    EXPECT_EQ(contacts->GetOpposingTeeth(8)[0], 25);
    EXPECT_NEAR(contacts->GetToothMinDepth(8), c.depthOf8, 0.02);
    contacts->ShowToothDepthColour(8, true);
    ToothObject* tooth8 = data.GetMouthObject()->GetToothObject(8);
    if (c.capOn == 8 && c.visible) {
      // The cap takes the colours; the tooth under it shows none.
      EXPECT_TRUE(Coloured(cap));
      // A depth of -0.45 falls into the band from -0.4 to just above -0.5, whose value is -2.
      EXPECT_EQ(LowestColour(cap), -2.0);
      EXPECT_FALSE(Coloured(tooth8));
    } else {
      // Without a visible cap the tooth itself takes the colours, and only when there is a
      // penetration: in the third row, not in the second.
      EXPECT_EQ(Coloured(tooth8), c.depthOf8 < 0);
    }
    fs::remove_all(dir);
  }
}

// The same pairs with the same depths.
void ExpectSamePairs(const std::vector<IntersectionPoints>& pairs, const std::vector<IntersectionPoints>& expected) {
  // Asserted first because the loop indexes both lists by the same i. The rest is compared exactly
  // and in order.
  ASSERT_EQ(pairs.size(), expected.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].toothA, expected[i].toothA) << i;
    EXPECT_EQ(pairs[i].toothB, expected[i].toothB) << i;
    EXPECT_EQ(pairs[i].pairDepth, expected[i].pairDepth) << i;
    EXPECT_EQ(pairs[i].pointDepthsA, expected[i].pointDepthsA) << i;
    EXPECT_EQ(pairs[i].pointDepthsB, expected[i].pointDepthsB) << i;
  }
}

TEST_F(OcclusalContactsTest, ThreadsThatCannotStartLeaveTheirPairsToTheCallerWithTheSameDepths) {
  OcclusalCaseOptions options;
  options.contactDepths = {{3, 0.3}, {8, 0.2}, {12, 0.5}};
  OcclusalInterferenceObject* contacts = Build(options);
  contacts->Update(true);
  // A copy, because the getter returns a reference to the list that the following updates rewrite.
  const std::vector<IntersectionPoints> threaded = contacts->GetIntersectionPoints();
  struct Row {
    const char* what;
    // The number of calls to the starter that succeed; later ones throw the std::system_error that
    // std::thread throws when the system has no thread to give.
    int startsBeforeFailing;
  };
  for (const Row& row : {Row{"no thread starts", 0}, Row{"one thread starts", 1}}) {
    SCOPED_TRACE(row.what);
    int started = 0;
    // The starter is static, so it applies to every object. It also holds `started` and `row` by
    // reference and must be replaced before they go out of scope.
    OcclusalInterferenceObject::SetThreadStarter([&](std::function<void()> work) {
      if (started++ >= row.startsBeforeFailing)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(work));
    });
    EXPECT_NO_THROW(contacts->Update(true));
    // The counter is not set back after the full update, so starts already used up there are not
    // available here.
    EXPECT_NO_THROW(contacts->UpdateTooth(8, false));
    OcclusalInterferenceObject::SetThreadStarter(nullptr);
    ExpectSamePairs(contacts->GetIntersectionPoints(), threaded);
  }
}

// A failure while the pairs are measured (here the workers cannot be made:
// no memory) reaches no caller: the depths of the last update stay.
TEST_F(OcclusalContactsTest, AFailedUpdateThrowsNothingAndLeavesTheLastDepths) {
  OcclusalCaseOptions options;
  options.contactDepths = {{3, 0.3}, {8, 0.2}};
  OcclusalInterferenceObject* contacts = Build(options);
  contacts->Update(true);
  // Copied for the same reason as in the test before: a reference would show the list after the
  // update and compare it with itself.
  const std::vector<IntersectionPoints> last = contacts->GetIntersectionPoints();
  const double deepest = contacts->GetToothMinDepth(8);
  // Makes sure there is a real contact to lose, so that an unchanged depth below means something.
  ASSERT_LT(deepest, -0.1);
  // The lower partner rises: a successful update would see it deeper.
  vtkNew<vtkTransform> up;
  up->Translate(0, 0.3, 0);
  // The contact of 0.2 would become about 0.5 deep, so an update that did go through could not
  // give the old value by chance.
  Tooth(25)->GetCoordinateSystem()->Concatenate(up);
  // std::bad_alloc is not the std::system_error of a thread that cannot start: here the caller
  // does not take over the pairs, but the whole update is given up.
  OcclusalInterferenceObject::SetThreadStarter([](std::function<void()>) -> std::thread { throw std::bad_alloc(); });
  EXPECT_NO_THROW(contacts->Update(true));
  EXPECT_NO_THROW(contacts->UpdateTooth(8, false));
  OcclusalInterferenceObject::SetThreadStarter(nullptr);
  // Not one entry may have changed: a list filled only in part would mix old and new depths.
  ExpectSamePairs(contacts->GetIntersectionPoints(), last);
  EXPECT_EQ(contacts->GetToothMinDepth(8), deepest);
  EXPECT_EQ(contacts->GetOpposingTeeth(8)[0], 25);
}

TEST_F(OcclusalContactsTest, EveryPairReadsTheDepthsOfItsOwnSinglePenetrationQuery) {
  // Crowns of a few thousand points, so that each contact is measured in many
  // parts on many threads; some teeth moved off their places.
  struct Row {
    // The same contacts are run on two point layouts, one of them with the vertices crowded at the
    // poles.
    const char* what;
    bool even;
  };
  for (const Row& row : {Row{"crowded poles", false}, Row{"even points", true}}) {
    SCOPED_TRACE(row.what);
    OcclusalCaseOptions options;
    options.rings = 30;
    options.segments = 100;
    options.evenSpacing = row.even;
    options.contactDepths = {{3, 0.3}, {8, 0.2}, {12, 0.45}, {14, 0.05}};
    OcclusalInterferenceObject* contacts = Build(options);
    // Brings an upper tooth 1.2 towards the lower jaw and turns a lower one by 4 degrees, so that
    // the comparison also covers pairs whose frames are shifted or tilted against each other.
    Tooth(9)->GetCoordinateSystem()->GetTransform()->Translate(0.2, -1.2, 0.1);
    Tooth(9)->GetCoordinateSystem()->UpdateTransform();
    Tooth(26)->GetCoordinateSystem()->GetTransform()->RotateZ(4);
    Tooth(26)->GetCoordinateSystem()->UpdateTransform();
    contacts->Update(true);
    int deep = 0;
    for (const IntersectionPoints& entry : contacts->GetIntersectionPoints()) {
      SCOPED_TRACE(std::to_string(entry.toothA) + "-" + std::to_string(entry.toothB));
      auto va = vtkSmartPointer<vtkDoubleArray>::New();
      auto vb = vtkSmartPointer<vtkDoubleArray>::New();
      // Takes the transform that places the tooth's actor. SafeDownCast gives null for a transform
      // that is not linear.
      auto placement = [](ToothObject* tooth) {
        return vtkLinearTransform::SafeDownCast(tooth->GetToothActor()->GetUserTransform());
      };
      // The reference: one undivided query for the whole pair, on the crown meshes in their
      // present places, with penetration values for both meshes.
      const ToothCollision single = CPolydataMethods::distance_mesh_2_mesh(
          Tooth(entry.toothA)->GetCrownPolyData(), placement(Tooth(entry.toothA)),
          Tooth(entry.toothB)->GetCrownPolyData(), placement(Tooth(entry.toothB)), CVector3d(0, -1, 0), va, vb,
          CPolydataMethods::VertexValues::kPenetration);
      // Reduced to what an entry stores: only negative values, keyed by vertex index.
      std::map<std::int64_t, double> behindA, behindB;
      for (vtkIdType i = 0; i < va->GetNumberOfTuples(); ++i)
        if (va->GetValue(i) < 0) behindA[i] = va->GetValue(i);
      for (vtkIdType i = 0; i < vb->GetNumberOfTuples(); ++i)
        if (vb->GetValue(i) < 0) behindB[i] = vb->GetValue(i);
      // Exact equality, so dividing the work over parts and threads must not change a vertex, a
      // digit or the pair depth.
      EXPECT_EQ(entry.pointDepthsA, behindA);
      EXPECT_EQ(entry.pointDepthsB, behindB);
      EXPECT_EQ(entry.pairDepth, single.m_Distance);
      // Adds one for each pair with penetrating vertices on mesh A. The four contacts set in the
      // options must all show up, or the equalities could rest on empty maps.
      deep += !behindA.empty();
    }
    EXPECT_GE(deep, 4);
  }
}

TEST(OcclusalColourTest, DepthsMapOntoTheFourColoursOfTheToothLookupTable) {
  // Each limit belongs to the deeper band: above -0.1 is 1, from -0.1 to just above -0.4 is -1,
  // from -0.4 to just above -0.5 is -2, and -0.5 or deeper is -3. The values just beside the
  // limits, such as -0.0999 and -0.4999, pin this down.
  const struct {
    double depth, value;
  } rows[] = {{0.5, 1},   {0.0, 1},    {-0.05, 1},    {-0.0999, 1}, {-0.1, -1}, {-0.39, -1},
              {-0.4, -2}, {-0.45, -2}, {-0.4999, -2}, {-0.5, -3},   {-2.0, -3}};
  for (const auto& row : rows)
    EXPECT_EQ(OcclusalInterferenceObject::DepthColourValue(row.depth), row.value) << row.depth;
}

TEST_F(OcclusalContactsTest, ColoursReadBackFromTheToothMeshFollowTheDepthsAndUnmatchedPointsStayPlain) {
  OcclusalCaseOptions options;
  options.contactDepths = {{8, 0.2}, {9, 0.05}, {10, 0.45}, {11, 0.6}};
  OcclusalInterferenceObject* contacts = Build(options);
  contacts->Update(true);
  // The band of each contact depth: 0.2 gives -1, 0.05 stays plain at 1, 0.45 gives -2 and 0.6
  // gives -3. Tooth 12 has no contact and also reads 1.
  const std::map<ToothID, double> lowest = {{8, -1}, {9, 1}, {10, -2}, {11, -3}, {12, 1}};
  for (const auto& [id, value] : lowest) {
    contacts->ShowToothDepthColour(id, true);
    EXPECT_EQ(LowestColour(Tooth(id)), value) << id;
    EXPECT_EQ(Coloured(Tooth(id)), id != 12) << id;  // 9 has penetrating vertices, all in the plain colour
    // Switching off must return the tooth to its plain look, whatever band it showed.
    contacts->ShowToothDepthColour(id, false);
    EXPECT_FALSE(Coloured(Tooth(id))) << id;
  }
  // A tooth mesh that holds none of the crown's points: nothing is coloured.
  auto moved = vtkSmartPointer<vtkPolyData>::New();
  // A deep copy, so that the shift below leaves the crown itself, and the depths measured on it,
  // unchanged.
  moved->DeepCopy(Tooth(11)->GetCrownPolyData());
  for (vtkIdType i = 0; i < moved->GetNumberOfPoints(); ++i) {
    double p[3];
    moved->GetPoint(i, p);
    p[2] += 0.05;
    moved->GetPoints()->SetPoint(i, p);
  }
  // Depths belong to crown vertices and reach the tooth mesh through matching points. A shift of
  // 0.05 in z is enough for none to match, so the deepest contact of the test colours nothing.
  Tooth(11)->SetToothPolyData(moved);
  contacts->ShowToothDepthColour(11, true);
  EXPECT_EQ(LowestColour(Tooth(11)), 1.0);
}

TEST_F(OcclusalContactsTest, PlanStagePairsGetEveryVertexOnlyWhenTheyInterpenetrate) {
  OcclusalInterferenceObject* contacts = Build();
  // Vertex 0 gets a value no measurement here would leave alone by accident, which shows whether a
  // call rewrites the lists.
  IntersectionPoints entry;
  entry.pointDepthsA[0] = 5.0;
  auto identity = vtkSmartPointer<vtkTransform>::New();
  // With identity transforms the teeth stand a gap apart: the pair depth is set, but the vertex
  // lists are not touched.
  contacts->SubCalcPointsDeepthInfo(8, identity, 25, identity, entry);
  EXPECT_GT(entry.pairDepth, 0.0);
  EXPECT_EQ(entry.pointDepthsA.size(), 1u);  // kept as it was
  auto raised = vtkSmartPointer<vtkTransform>::New();
  // Closes the gap and goes 1.0 further, so that the two meshes certainly interpenetrate.
  raised->Translate(0, m_options.gap + 1.0, 0);
  contacts->SubCalcPointsDeepthInfo(8, identity, 25, raised, entry);
  EXPECT_LT(entry.pairDepth, 0.0);
  // Here the lists hold each vertex of the decimated mesh, those outside the other tooth included,
  // unlike the entries of a normal update, which keep only negative depths.
  EXPECT_EQ(entry.pointDepthsA.size(),
            static_cast<std::size_t>(Tooth(8)->GetDecimatedToothPolyData()->GetNumberOfPoints()));
  EXPECT_EQ(entry.pointDepthsB.size(),
            static_cast<std::size_t>(Tooth(25)->GetDecimatedToothPolyData()->GetNumberOfPoints()));
  const IntersectionPoints before = entry;
  // An id of -1, the mark of an empty place, names no tooth; the call returns and the entry keeps
  // its depth.
  contacts->SubCalcPointsDeepthInfo(8, identity, -1, raised, entry);
  EXPECT_EQ(entry.pairDepth, before.pairDepth);
}

}  // namespace
