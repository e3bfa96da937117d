// The AI service's key-point and arch replies on the block side.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KeyPointCase.h"
#include "ai/KeyPointFiles.h"
#include "arch/DentalArchFB.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"

using namespace molvra::test;

namespace {

// googletest builds a new fixture for each test, so the scene, the recorded messages and the
// counts in `c` start afresh and one test's replies cannot reach the next.
class AiRepliesTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(c.Path("record")); }
  std::vector<CVector3d> ArchPoints(ArchType jaw) {
    // Hands back its own vector, so a result can be kept and compared after the block has changed
    // the arch.
    std::vector<CVector3d> points;
    c.scene.data.GetDentalArchObject(jaw)->GetDentalArchPoints(points);
    return points;
  }
  KeyPointCase c;
};

TEST_F(AiRepliesTest, KeyPointRepliesAreAppliedAndRecorded) {
  // Taken before the first reply, so the later checks measure growth and do not depend on how many
  // props the case starts with.
  const int props = c.Props();
  // None of these holds a `data` array: empty text, no JSON, an object, a null, a top-level array
  // and a missing member. They must leave the record file unwritten.
  for (const char* rejected : {"", "not json", R"({"data":{}})", R"({"data":null})", R"([1])", R"({"code":0})"}) {
    c.block->ResponseKeyPointsFromAI(rejected);
    EXPECT_EQ(c.DataInfo(), "<missing>") << rejected;
  }
  // An empty array is a valid answer. It is recorded as an empty list, which keeps "answered with
  // nothing" apart from a missing record, and it adds no props.
  c.block->ResponseKeyPointsFromAI(R"({"code":0,"data":[]})");
  EXPECT_EQ(c.DataInfo(), R"({"keyPoints":[]})");
  EXPECT_EQ(c.Props(), props);

  // Point k lies at (k, 0, 0), so a coordinate tells which key point it came from: Mesio is (1, 0,
  // 0) and Distant (2, 0, 0).
  std::string eight = R"({"data":[{"toothId":"11","points":[)";
  for (int k = 1; k <= 8; ++k)
    eight += std::string(k > 1 ? "," : "") + "[" + std::to_string(k) + ",0,0,\"" + keypoints::KeyPointName(k) + "\"]";
  eight += "]}]}";
  c.block->ResponseKeyPointsFromAI(eight);
  EXPECT_EQ(c.Props(), props + 8);
  // FDI 11 is ToothID 8. The id arrives as a string here and as a number in the next reply, and
  // both forms are accepted.
  EXPECT_EQ(c.Mouth()->GetToothFeatureObject(8)->GetKeyPoints().size(), 8u);

  // Markers exist: nothing changes but the record.
  const std::string mesioOnly = R"({"data":[{"toothId":11,"points":[[9,9,9,"Mesio"]]}]})";
  c.block->ResponseKeyPointsFromAI(mesioOnly);
  EXPECT_EQ(c.block->GetKeyPoints().at(8).at(Mesio), CVector3d(1, 0, 0));
  EXPECT_EQ(c.DataInfo(), R"({"keyPoints":[{"toothId":11,"points":[[9,9,9,"Mesio"]]}]})");

  // After a request the reply applies again: the tooth keeps its other seven.
  c.block->RequestKeyPoints();
  c.block->ResponseKeyPointsFromAI(mesioOnly);
  const auto& features = c.Mouth()->GetToothFeatureObject(8)->GetKeyPoints();
  ASSERT_EQ(features.size(), 8u);
  EXPECT_EQ(features.at(Mesio), CVector3d(9, 9, 9));
  EXPECT_EQ(features.at(Distant), CVector3d(2, 0, 0));
  // The tooth still has eight points, but the count falls from props + 8 to props + 1: after the
  // request one marker stands, for the replied point.
  EXPECT_EQ(c.Props(), props + 1);
}

// Gives both jaws an arch fitted to their teeth, keeps it in `original`, then moves it 5 along y
// and keeps that in `placed`. A jaw still equal to `placed` after a reply was not refitted.
class AiArchRepliesTest : public AiRepliesTest {
 protected:
  void SetUp() override {
    AiRepliesTest::SetUp();
    arch = c.scene.Register(new DentalArchFB);
    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      DentalArchObject* dental = c.scene.data.GetDentalArchObject(jaw);
      ASSERT_NE(dental, nullptr);
      for (ToothID id : GetToothIDsOfArch(jaw))
        if (ToothObject* tooth = c.Mouth()->GetToothObject(id)) dental->SetTooth(id, tooth);
      // The teeth have to be set before this update, since the arch is fitted to them.
      dental->UpdateDentalArch(false);
      original[jaw] = ArchPoints(jaw);
      ASSERT_GE(original[jaw].size(), 3u);
      // Moved away from the teeth, so that a refit shows.
      std::vector<CVector3d> moved = original[jaw];
      for (CVector3d& p : moved) p = p + CVector3d(0, 5, 0);
      c.scene.data.GetDentalArchObject(jaw)->SetDentalArchPoints(moved);
      // Read back from the object instead of copied from `moved`, because later checks compare
      // these points exactly.
      placed[jaw] = ArchPoints(jaw);
    }
  }
  DentalArchFB* arch = nullptr;
  // Indexed by ArchType, so the two jaw values must stay 0 and 1.
  std::vector<CVector3d> original[2], placed[2];
};

TEST_F(AiArchRepliesTest, AnUpperOnlyArchReplacesTheUpperArchAndTellsTheBlockTrue) {
  std::string upper = R"({"data":{"upper":[)";
  std::vector<CVector3d> sent;
  for (std::size_t i = 0; i < original[kUpperArch].size(); ++i) {
    const CVector3d p = original[kUpperArch][i] + CVector3d(0, 1, 0);
    sent.push_back(p);
    upper += std::string(i ? "," : "") + "{\"x\":" + std::to_string(p[0]) + ",\"y\":" + std::to_string(p[1]) +
             ",\"z\":" + std::to_string(p[2]) + "}";
  }
  upper += "]}}";
  c.block->ResponseDentalArchFromAI(upper);
  EXPECT_EQ(arch->GetDentalArchType(), 3);
  std::vector<CVector3d> adjusted;
  // std::to_string keeps six decimals, so 1.23456789 is sent as 1.234568. Expected points are
  // therefore parsed from the reply text; the unrounded doubles would miss the 1e-9 tolerance.
  rapidjson::Document d;
  d.Parse(upper.c_str());
  for (const auto& p : keypoints::ReadArchValue(d["data"]).upper) adjusted.emplace_back(p[0], p[1], p[2]);
  c.scene.data.GetDentalArchObject(kUpperArch)->SetDentalArchFromAI(adjusted);
  const std::vector<CVector3d> now = ArchPoints(kUpperArch);
  ASSERT_EQ(now.size(), adjusted.size());
  for (std::size_t i = 0; i < now.size(); ++i) EXPECT_LT((now[i] - adjusted[i]).Length(), 1e-9) << i;
  EXPECT_EQ(ArchPoints(kLowerArch), placed[kLowerArch]);  // told true: no refit
  EXPECT_NE(c.block->GetAiDataInfoText().find("\"DentalArch\":{\"upper\":["), std::string::npos);
  EXPECT_EQ(c.DataInfo(), "<missing>");  // saved with the next write

  // A stored arch is used again without asking.
  c.block->RequestDentalArch();
  EXPECT_TRUE(c.messages.contents.empty());
}

TEST_F(AiArchRepliesTest, AnArchReplyWithoutAnObjectTellsTheBlockFalse) {
  for (const char* reply : {"", R"({"data":null})", "{\"data\":", R"({"data":[1]})"}) {
    // Puts back the moved arches before each reply. Otherwise the refit caused by the previous
    // reply would satisfy the checks below.
    for (ArchType jaw : {kUpperArch, kLowerArch})
      c.scene.data.GetDentalArchObject(jaw)->SetDentalArchPoints(placed[jaw]);
    c.block->ResponseDentalArchFromAI(reply);
    EXPECT_EQ(arch->GetDentalArchType(), 3) << reply;
    // Told false: each jaw's arch is fitted to its teeth again.
    EXPECT_NE(ArchPoints(kUpperArch), placed[kUpperArch]) << reply;
    EXPECT_NE(ArchPoints(kLowerArch), placed[kLowerArch]) << reply;
    EXPECT_EQ(c.block->GetAiDataInfoText(), "{}") << reply;
  }
  // Nothing stored, or a stored null: the service is asked for type 1.
  c.block->RequestDentalArch();
  EXPECT_EQ(c.messages.archTypes, std::vector<int>{1});
  WriteFile(c.Path("record/AiDataInfo.json"), R"({"uploadTeeth":true,"keyPoints":[],"DentalArch":null})");
  // The block works from its loaded copy, so the file written above has to be loaded before the
  // request. The stored null then counts as no arch, and a second 1 is appended.
  c.block->LoadDataInfoFromFile();
  c.block->RequestDentalArch();
  EXPECT_EQ(c.messages.archTypes, (std::vector<int>{1, 1}));
}

}  // namespace
