/*
 * Saves a synthetic case to disk, loads it back and checks which control points and curves the
 * loaded dental arch holds: the stored seven points when there is an arch file, otherwise a
 * generated arch. The fixture writes through one MolvraData in SetUp and reads through another in
 * Open(), so a test sees only what reached the files. A test that wants a stored arch must
 * therefore write it before it calls Open(). The last test stands apart from the fixture and
 * measures a generated arch against the key points of the teeth.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <vtkPolyData.h>

#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "core/SafeFileWriter.h"
#include "korvel/CBinaryStream.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

namespace {

// A saved synthetic case (teeth 3-14 and 19-30 with their features) and an
// occlusal plane file, opened afresh by each test.
class DentalArchLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = molvra::test::MakeTempDir("arch-load");
    MolvraData built;
    molvra::test::BuildSyntheticCase(built, dir, "c1");
    MouthObject* mouth = built.GetMouthObject();
    folder = mouth->GetPatientPath(true);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
    // half-saved case.
    ASSERT_TRUE(mouth->SaveRtdFile());
    ASSERT_TRUE(mouth->SaveAngleCalBowData());
    molvra::test::WriteOcclusalPlaneFile(folder, CVector3d(0, 0, 1), CVector3d(0, 0, 0));
  }
  void TearDown() override { fs::remove_all(dir); }

  void Open() {
    data.SetWorkPath(dir + "/");
    data.SetCaseId("c1");
    ASSERT_TRUE(data.LoadData());
  }
  DentalArchObject* Arch(ArchType arch) { return data.GetMouthObject()->GetArchObject(arch)->GetDentalArchObject(); }

  std::string dir, folder;
  MolvraData data;
};

}  // namespace

TEST_F(DentalArchLoadTest, StoredSevenPointArchIsTakenAsItIs) {
  // Counts 4 + 3 per jaw, both flags set, then the point pairs.
  std::vector<CVector3d> stored[2];
  {
    SafeFileWriter writer(folder + "UserDataInfo/DentalArchData.dat");
    std::ostream& out = writer.Stream();
    // Each jaw gets one 4 and one 3, together the seven points written below.
    for (std::int32_t count : {4, 4, 3, 3}) CBinaryStream::WriteInt32(out, count);
    CBinaryStream::WriteUInt8(out, 1);
    CBinaryStream::WriteUInt8(out, 1);
    for (int i = 0; i < 7; ++i) {
      // A parabola with its top at i = 3: i = 0 gives (-30, 8.75, 1) and i = 3 gives (0, 20, 1).
      // The second jaw runs the other way, from x = 30 to x = -30, so swapped jaws could not pass
      // unnoticed.
      stored[0].push_back(CVector3d(-30 + 10.0 * i, 20 - 0.05 * (i - 3) * (i - 3) * 25, 1));
      stored[1].push_back(CVector3d(30 - 10.0 * i, 18 - 0.05 * (i - 3) * (i - 3) * 25, -1));
      // The file interleaves the jaws: point i of the first, then point i of the second, three
      // doubles each.
      for (const CVector3d& p : {stored[0].back(), stored[1].back()})
        for (int k = 0; k < 3; ++k) CBinaryStream::WriteDouble(out, p[k]);
    }
    // The enclosing block ends the writer's life before Open() reads the file.
    ASSERT_TRUE(writer.Commit());
  }
  Open();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    DentalArchObject* dental = Arch(arch);
    // The enum value is the index, so it must match the order in which the two lists were filled.
    // The points must come back exactly, without tolerance.
    EXPECT_EQ(dental->m_DentalArchPoints, stored[arch]);
    EXPECT_EQ(dental->GetArchCurve(false)->GetNumberOfPoints(), 500);
    // A stored arch leaves the reference curve empty, whereas a generated one fills it, as the
    // next test shows.
    EXPECT_EQ(dental->GetArchCurve(true)->GetNumberOfPoints(), 0);
    EXPECT_NE(dental->GetArchPlane(), nullptr);  // fitted through the teeth
    EXPECT_EQ(dental->GetTeeth().size(), 12u);
  }
}

TEST_F(DentalArchLoadTest, WithoutAStoredArchOneIsGenerated) {
  Open();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    DentalArchObject* dental = Arch(arch);
    ASSERT_EQ(dental->m_DentalArchPointCount, 7);
    // Taken now because the regeneration below overwrites the control points.
    const double loaded = (dental->m_DentalArchPoints.front() - dental->m_DentalArchPoints.back()).Length();
    EXPECT_EQ(dental->GetArchCurve(true)->GetNumberOfPoints(), 500);
    EXPECT_EQ(CVector3d(dental->GetArchCurve(true)->GetPoint(250)),
              CVector3d(dental->GetArchCurve(false)->GetPoint(250)));
    // On the occlusal plane's normal: every control point at the same height.
    for (const CVector3d& p : dental->m_DentalArchPoints) EXPECT_NEAR(p[2], dental->m_DentalArchPoints[0][2], 1e-9);
    for (const auto& entry : dental->GetTeeth()) {
      const CVector3d at(entry.second->GetToothFeatureObject()->GetPoint(0));
      EXPECT_NEAR(dental->GetArchDirectionAtPoint(at, false).Length(), 1, 1e-12) << entry.first;
    }
    // Narrowed at load: a fresh generation is wider by 10 (upper) or 7 (lower).
    ASSERT_TRUE(dental->GenerateDentalArch(true));
    // The same expression as for `loaded`, now on the regenerated points, so the difference is the
    // narrowing alone.
    const double full = (dental->m_DentalArchPoints.front() - dental->m_DentalArchPoints.back()).Length();
    EXPECT_NEAR(full - loaded, arch == kUpperArch ? 10 : 7, 1e-4);
  }
}

// The movement case with key points: the arch runs along the teeth's
// DistantLip points, from the lowest tooth id to the highest.
TEST(DentalArchKeyPointCaseTest, ArchAlongTheDistantLipPoints) {
  const std::string dir = molvra::test::MakeTempDir("arch-keys");
  MolvraData data;
  molvra::test::MovementCaseOptions options;
  options.keyPoints = true;
  molvra::test::BuildMovementCase(data, dir, "c1", options);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    DentalArchObject* dental = data.GetMouthObject()->GetArchObject(arch)->GetDentalArchObject();
    std::vector<CVector3d> keys;  // in the plane z = 0, in tooth id order
    for (const auto& entry : dental->GetTeeth()) {
      const CVector3d k = entry.second->GetToothFeatureObject()->GetKeyPoints().at(7);
      keys.push_back(CVector3d(k[0], k[1], 0));
    }
    ASSERT_EQ(keys.size(), 16u);
    ASSERT_TRUE(dental->GenerateDentalArch(true));
    ASSERT_EQ(dental->m_DentalArchPointCount, 7);
    for (const CVector3d& p : dental->m_DentalArchPoints) {
      const CVector3d flat(p[0], p[1], 0);
      double best = 1e9;
      for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
        const CVector3d a = keys[k], b = keys[k + 1];
        // Projects the point onto the segment and clamps to its ends. With a = (0, 0) and b = (10,
        // 0), the point (4, 3) gives t = 0.4 and distance 3, while (12, 0) gives 1.2, clamped to
        // 1, and distance 2.
        const double t = std::clamp((flat - a).DotVector(b - a) / (b - a).DotVector(b - a), 0.0, 1.0);
        best = std::min(best, (a + (b - a) * t - flat).Length());
      }
      EXPECT_LT(best, 0.5);
    }
    // The loop above would also accept a reversed arch; this fixes the end at which it starts.
    const CVector3d first(dental->m_DentalArchPoints.front()[0], dental->m_DentalArchPoints.front()[1], 0);
    EXPECT_LT((first - keys.front()).Length(), 0.5);
  }
  fs::remove_all(dir);
}
