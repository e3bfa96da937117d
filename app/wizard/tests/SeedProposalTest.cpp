// Seed proposals for both jaws on a block with the segmentation block's seed
// operations; the block records what it is handed.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <system_error>
#include <thread>

#include "net/tests/CaseServerFixture.h"
#include "tests/support/OrientedJaws.h"
#include "wizard/SeedProposal.h"
#include "wizard/tests/DetectionTestUtil.h"

namespace {

using Seeds = std::map<std::string, CVector3d>;

// What the proposal calls on the segmentation block, recorded.
class RecordingSeedBlock {
 public:
  // Indexed by ArchType, like jaws below. True makes LoadSeedAndCuttingLineFromFile() report that
  // this jaw has seeds already.
  bool savedSeeds[2] = {false, false};
  vtkSmartPointer<vtkPolyData> jaws[2];
  std::vector<int> progress;
  std::vector<bool> rotation;
  std::vector<ArchType> cleared;
  // One call of SetPredictionSeedPointFromAI(), with the camera rotation's state at that moment,
  // so that the order of the two can be checked afterwards.
  struct HandOver {
    ArchType arch;
    Seeds seeds;
    bool success;
    bool rotationOn;
  };
  std::vector<HandOver> handed;

  void EnableCameraRotate(bool on) { rotation.push_back(on); }
  void UpdateProgress(int value) { progress.push_back(value); }
  // The last value set, or 0 before the first, so that a caller can add to the current progress.
  double GetProgressValue() const { return progress.empty() ? 0 : progress.back(); }
  void ClearAllSeeds(ArchType arch) { cleared.push_back(arch); }
  bool LoadSeedAndCuttingLineFromFile(ArchType arch) { return savedSeeds[arch]; }
  vtkSmartPointer<vtkPolyData> GetUpArchPolyData() { return jaws[kUpperArch]; }
  vtkSmartPointer<vtkPolyData> GetDownArchPolyData() { return jaws[kLowerArch]; }
  void SetPredictionSeedPointFromAI(ArchType arch, std::map<std::string, CVector3d> predictions, bool success) {
    // rotationOn is also false if rotation was never switched. The test therefore checks the list
    // of switches as well, and both together show that the seeds came between switching off and
    // on.
    handed.push_back({arch, predictions, success, !rotation.empty() && rotation.back()});
  }
};

TEST(SeedProposal, OnlyJawsWithoutSavedSeedsAreAskedAndEveryJawIsHandedOver) {
  static const molvra::test::OrientedJaws jaws = molvra::test::MakeOrientedJaws(20000);
  // One detection on the lower jaw's tooth 20, labelled 4.
  double x = 0, y = 0;
  // Finds where the tooth's tip falls in the display of the jaw, so that the disk in the reply's
  // mask marks a known point and the seed can be compared with that tip.
  detection_test::DisplayOf(jaws.mesh[kLowerArch], kLowerArch,
                            jaws.Point(kLowerArch, jaws.jaw[kLowerArch].teeth.at(20).tip), x, y);
  const QByteArray reply =
      QByteArray::fromStdString(R"({"success":true,"predictions":{"bbox":[[0,0,1,1]],"labels":[4],"mask":[)" +
                                detection_test::MaskJson(detection_test::DiskMask(x, y, 3)) + "]}}");
  struct Row {
    const char* what;
    bool saved[2];
    std::vector<int> progress;
    int posts;
    int startsRefusedFrom;  // the thread starts from this one on cannot start
  };
  // Progress goes 1, 5, then 30 more for each jaw asked, then 100: one jaw gives 35, two give 35
  // and 65. Both saved means no post at all. 99 is beyond any start made here, so no thread is
  // refused.
  const Row rows[] = {
      {"upper saved", {true, false}, {1, 5, 35, 100}, 1, 99},
      {"both saved", {true, true}, {1, 5, 100}, 0, 99},
      {"none saved", {false, false}, {1, 5, 35, 65, 100}, 2, 99},
      {"the second thread cannot start", {false, false}, {1, 5, 35, 65, 100}, 2, 1},
      {"no thread can start", {false, false}, {1, 5, 35, 65, 100}, 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CaseServerProcess server;
    // The reply has to stand in the script as a JSON string. Putting it in an array of one,
    // writing that compactly and cutting off the two brackets leaves the quoted and escaped text.
    ASSERT_TRUE(server.StartScripted(
        R"({"rules":[{"method":"GET","path":"/toothdetect","body":{}},)"
        R"({"method":"POST","path":"/toothdetect/detect","bodyText":)" +
        QJsonDocument(QJsonArray{QString::fromUtf8(reply)}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
        R"(,"contentType":"application/json"}]})"));
    RecordingSeedBlock block;
    block.savedSeeds[0] = row.saved[0];
    block.savedSeeds[1] = row.saved[1];
    block.jaws[0] = jaws.mesh[0];
    block.jaws[1] = jaws.mesh[1];
    QUrl service;
    service.setScheme("http");
    service.setHost("127.0.0.1");
    service.setPort(server.Port());
    int starts = 0;
    ProposeSeedsForBothJaws(block, service, 30000, [&](std::function<void()> work) {
      // Counts from 0: with a limit of 1 the first start passes and the second throws, as
      // std::thread does when it cannot start. The rows still expect two posts, so a refused
      // thread must not lose its jaw.
      if (starts++ >= row.startsRefusedFrom)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(work));
    });

    EXPECT_EQ(block.progress, row.progress);
    EXPECT_EQ(block.rotation, (std::vector<bool>{false, true}));
    // Both jaws are cleared, upper first, whether or not they have saved seeds.
    EXPECT_EQ(block.cleared, (std::vector<ArchType>{kUpperArch, kLowerArch}));
    int posts = 0;
    // Adds 1 for each POST; the GET that the script also answers is not counted.
    for (const QJsonObject& entry : server.RequestLog()) posts += entry["method"].toString() == "POST";
    EXPECT_EQ(posts, row.posts);
    ASSERT_EQ(block.handed.size(), 2u);
    for (const RecordingSeedBlock::HandOver& hand : block.handed) {
      EXPECT_FALSE(hand.rotationOn);
      const bool asked = !row.saved[hand.arch];
      // Success means that the jaw was asked and answered. A jaw with saved seeds is still handed
      // over, but with false and no seeds.
      EXPECT_EQ(hand.success, asked) << hand.arch;
      if (!asked) EXPECT_TRUE(hand.seeds.empty());
    }
    EXPECT_EQ(block.handed[0].arch, kUpperArch);
    EXPECT_EQ(block.handed[1].arch, kLowerArch);
    // Only the lower jaw's position is checked, since the scripted mask was drawn for that jaw.
    // Label 4 has to arrive under the key 34, less than 1.5 from the tip.
    if (!row.saved[kLowerArch]) {
      const Seeds& lower = block.handed[1].seeds;
      ASSERT_EQ(lower.count("34"), 1u);
      const CVector3d tip = jaws.Point(kLowerArch, jaws.jaw[kLowerArch].teeth.at(20).tip);
      EXPECT_LT((lower.at("34") - tip).Length(), 1.5);
    }
  }
}

}  // namespace
