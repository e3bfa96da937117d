// The AI key-point block's whole road to the AI alignment service and back,
// through the real bridge, against the local case server.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <vtkCellLocator.h>
#include <vtkNew.h>
#include <vtkPolyData.h>

#include "CaseServerFixture.h"
#include "ai/AIProcessFB.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "net/AIProcess.h"
#include "net/NetworkRequest.h"
#include "net/NetworkRequestFrame.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"

namespace {

// Null when the manager holds no such block or one of another type; SetUp asserts against that
// before the tests use the pointer unchecked.
AIProcessFB* AiBlock() {
  return dynamic_cast<AIProcessFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_AI_PROCESS));
}

// A file that cannot be opened gives a marker text rather than an empty string, so a failed
// comparison of the record tells absent from empty.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The synthetic case (teeth 3-14 and 19-30), open in the global block manager
// that the bridge answers.
class AiKeyPointChainTest : public ::testing::Test {
 protected:
  // The case is built before the manager gets it, and the bridge is created before a test makes
  // the block ask. m_data belongs to the fixture, so the manager must not hold it beyond TearDown,
  // which detaches it.
  void SetUp() override {
    ASSERT_NE(AiBlock(), nullptr);
    m_root = molvra::test::MakeTempDir("ai-chain");
    m_folder = m_root + "/case_2600/";
    std::filesystem::create_directories(m_folder);
    molvra::test::BuildSyntheticCase(m_data, m_folder, "case_2600");
    FunctionBlockManager::GetInstance()->SetMolvraData(&m_data);
    AIProcess::GetInstance();
    NetworkRequest::SetTransferTimeoutMs(5000);
  }
  void TearDown() override {
    AiBlock()->OnFBClose();  // the block forgets this case
    FunctionBlockManager::GetInstance()->SetMolvraData(nullptr);
    NetworkRequest::SetTransferTimeoutMs(30000);
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    std::error_code error;
    std::filesystem::remove_all(m_root, error);
  }
  std::string Record() const { return ReadBytes(m_folder + "record/AiDataInfo.json"); }
  // Counts how often the handler's name appears in the captured log, so the tests rely on the
  // block logging it once per answer.
  int Answers(const char* handler) const { return m_log.Text().count(QString("AIProcessFB::") + handler); }
  bool WaitForAnswers(const char* handler, int count) {
    return QTest::qWaitFor([&] { return Answers(handler) >= count; }, 10000);
  }

  MolvraData m_data;
  std::string m_root, m_folder;
  LogCapture m_log;
};

TEST_F(AiKeyPointChainTest, TheDemoServiceGivesEveryToothEightPointsOnItsCrown) {
  CaseServerProcess server;
  ASSERT_TRUE(server.StartDemo()) << server.LastError().toStdString();
  server.PointSettingsAtServer();
  NetworkRequestFrame::SetLoginToken("login-token-of-the-case-server");

  AiBlock()->LoadDataInfoFromFile();
  ASSERT_TRUE(WaitForAnswers("ResponseKeyPointsFromAI", 1));
  // rfind with position 0 tests just the start of the record: upload done, first key point entry
  // opened.
  EXPECT_EQ(Record().rfind(R"({"uploadTeeth":true,"keyPoints":[{")", 0), 0u) << Record().substr(0, 80);
  EXPECT_FALSE(std::filesystem::exists(m_folder + "AI_data/case_2600.zip"));

  MouthObject* mouth = m_data.GetMouthObject();
  const auto& keyPoints = AiBlock()->GetKeyPoints();
  // Teeth 3 to 14 and 19 to 30 are two runs of twelve, hence 24.
  EXPECT_EQ(keyPoints.size(), 24u);
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    ASSERT_EQ(keyPoints.count(id), 1u) << id;
    const auto& points = keyPoints.at(id);
    EXPECT_EQ(points.size(), 8u) << id;
    EXPECT_EQ(AiBlock()->GetKeyPointActors().at(id).size(), 8u) << id;
    vtkNew<vtkCellLocator> locator;
    locator->SetDataSet(tooth->GetToothPolyData());
    locator->BuildLocator();
    for (const auto& [type, p] : points) {
      double closest[3], distance2;
      vtkIdType cell;
      int sub;
      locator->FindClosestPoint(p.Data(), closest, cell, sub, distance2);
      // FindClosestPoint returns the squared distance, so the root is taken before comparing with
      // 0.2.
      EXPECT_LT(std::sqrt(distance2), 0.2) << id << " " << type;
    }
    const CoordinateSystem* frame = tooth->GetCoordinateSystem();
    // Projects the vector from the frame's point 1 to the key point onto axis 1. A negative
    // product means the two points lie on opposite sides, whichever side is which.
    const auto along = [&](int type) { return (points.at(type) - frame->GetPoint(1)).Dot(frame->GetAxis1()); };
    EXPECT_LT(along(Mesio) * along(Distant), 0.0) << id;
  }

  // Recorded: the next call asks nothing.
  const int requests = server.RequestLog().size();
  // One upload and one key point request.
  EXPECT_EQ(requests, 2);
  AiBlock()->LoadDataInfoFromFile();
  // Gives an unwanted request time to show up in the server's log.
  QTest::qWait(300);
  EXPECT_EQ(server.RequestLog().size(), requests);
  EXPECT_EQ(Answers("ResponseKeyPointsFromAI"), 1);
  NetworkRequestFrame::ClearLoginToken();
}

TEST_F(AiKeyPointChainTest, RefusedStepsAreRecordedAndStopTheRoad) {
  const struct {
    const char* what;
    QByteArray script;
    int requests;
    const char* record;
  } rows[] = {
      {"upload refused", R"({"rules":[{"path":"/api/v1/align/add","body":{"code":3}}]})", 1,
       R"({"uploadTeeth":false})"},
      {"key points failed",
       R"({"rules":[{"path":"/api/v1/align/add","body":{"code":0}},)"
       R"({"path":"/api/v1/align/keypoint","status":500,"body":{"code":0}}]})",
       2, R"({"uploadTeeth":true})"},
  };
  for (const auto& row : rows) {
    CaseServerProcess server;
    ASSERT_TRUE(server.StartScripted(row.script)) << row.what;
    server.PointSettingsAtServer();
    // Record and block state are both dropped, so the next row starts as a case not yet asked
    // about; the log is kept, hence the count taken before.
    std::filesystem::remove_all(m_folder + "record");
    AiBlock()->OnFBClose();
    const int before = Answers("FinshUploadTeethToAI");
    AiBlock()->LoadDataInfoFromFile();
    ASSERT_TRUE(WaitForAnswers("FinshUploadTeethToAI", before + 1)) << row.what;
    // The upload answer comes first in both rows; the pause leaves time for the key point request
    // that the second row expects and the first must not send.
    QTest::qWait(500);
    EXPECT_EQ(server.RequestLog().size(), row.requests) << row.what;
    EXPECT_EQ(Record(), row.record) << row.what;
    EXPECT_TRUE(AiBlock()->GetKeyPoints().empty()) << row.what;
  }
}

}  // namespace
