// The AI alignment service: the asynchronous client, and the bridge that
// carries the AI block's upload, key-point and arch requests, against the
// local case server.
#include <gtest/gtest.h>

#include <JlCompress.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <vector>

#include "CaseServerFixture.h"
#include "IniSetting.h"
#include "ai/AIProcessFB.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/SafeFileWriter.h"
#include "core/ToothID.h"
#include "net/AIProcess.h"
#include "net/NetworkRequest.h"
#include "net/NetworkRequestFrame.h"
#include "net/NetworkSettings.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

// A null value removes the key, which puts the setting back to unset. The QSettings object is
// local, so its destructor writes the change to the ini file before the function returns.
void SetMain(const char* key, const QVariant& value) {
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  if (value.isNull())
    settings.remove(QLatin1String(key));
  else
    settings.setValue(QLatin1String(key), value);
}

// Records what the AI block announces; the bridge is another observer.
class Announcements : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_AI_REQUEST_KEY_POINTS && payload) keyPointRequests.push_back(*static_cast<std::string*>(payload));
  }
  std::vector<std::string> keyPointRequests;
};

// The teeth of the synthetic jaws as the block packs them: per tooth its crown
// as "<case>/tooth_<FDI>.stl" and its frame in "<case>/teethInfo.json",
// zipped with QuaZip into "<case>.zip".
struct TeethArchive {
  QString zipPath;
  std::map<int, molvra::test::SyntheticTooth> teeth;  // by FDI
};

bool WriteText(const QString& path, const QByteArray& bytes) {
  SafeFileWriter writer(path.toStdString());
  if (!writer.IsOpen()) return false;
  writer.Stream().write(bytes.constData(), bytes.size());
  return writer.Commit();
}

QJsonArray Vector(const CVector3d& v, double sign = 1.0) { return {sign * v[0], sign * v[1], sign * v[2]}; }

// Writes one STL file per tooth and the frames file, then zips them. The case id appears twice in
// the path because zipping "AI_data/1024" stores entries relative to that folder, so the inner
// "1024" remains as the prefix in "1024/tooth_11.stl". The function returns a value, which rules
// out ASSERT macros, so failures are reported with EXPECT and the archive comes back anyway.
TeethArchive MakeTeethArchive(const QString& folder, const QString& caseId) {
  TeethArchive archive;
  const QString package = folder + "/AI_data/" + caseId;
  const QString content = package + "/" + caseId;
  QDir().mkpath(content);
  for (int arch : {0, 1})
    for (auto& [id, tooth] : molvra::test::MakeSyntheticJaw(4000, arch).teeth)
      archive.teeth[ToothIDToFDI(static_cast<ToothID>(id))] = tooth;
  QJsonArray frames;
  // The file name and toothId carry the same FDI number, which ties crown to frame. fl and ie are
  // the tooth's second and third axes reversed, while md is the first axis as it is.
  for (const auto& [fdi, tooth] : archive.teeth) {
    molvra::test::WriteStl(tooth.crown, QString("%1/tooth_%2.stl").arg(content).arg(fdi).toStdString());
    frames.append(QJsonObject{{"toothId", QString::number(fdi)},
                              {"occ", Vector(tooth.origin)},
                              {"md", Vector(tooth.axis1)},
                              {"fl", Vector(tooth.axis2, -1.0)},
                              {"ie", Vector(tooth.axis3, -1.0)}});
  }
  EXPECT_TRUE(WriteText(content + "/teethInfo.json",
                        QJsonDocument(QJsonObject{{"TeethCoor", frames}}).toJson(QJsonDocument::Compact)));
  archive.zipPath = package + ".zip";
  // The last argument turns on recursion; without it the files in the inner folder would be left
  // out.
  EXPECT_TRUE(JlCompress::compressDir(archive.zipPath, package, true));
  return archive;
}

AIProcessFB* AiBlock() {
  return dynamic_cast<AIProcessFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_AI_PROCESS));
}

// Shares one case, id 1024, across its tests, while the log capture and the observer are new for
// each test. Requests are sent by letting the block notify its observers, and answers are counted
// in the log.
class AiServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(AiBlock(), nullptr);
    data_ = new MolvraData;
    data_->SetCaseId("1024");
    FunctionBlockManager::GetInstance()->SetMolvraData(data_);
    AIProcess::GetInstance();
  }
  // The manager lets go of the case before it is deleted, so it does not keep a dangling pointer.
  static void TearDownTestSuite() {
    FunctionBlockManager::GetInstance()->SetMolvraData(nullptr);
    delete data_;
  }
  void SetUp() override {
    NetworkRequest::SetTransferTimeoutMs(5000);
    AiBlock()->AddObserver(&announced_);
  }
  // announced_ dies with the fixture, so it must leave the block's observer list here. The timeout
  // and the settings outlive the fixture and are put back so that the next test does not inherit
  // them.
  void TearDown() override {
    AiBlock()->RemoveObserver(&announced_);
    NetworkRequest::SetTransferTimeoutMs(30000);
    SetMain(NetworkSettings::kAiServiceUrlKey, QVariant());
    SetMain(NetworkSettings::kCaFileKey, QVariant());
    SetMain(NetworkSettings::kAllowPlainHttpKey, QVariant());
  }

  // How often the block was handed an answer of this kind so far.
  int Answers(const char* handler) const { return log_.Text().count(QString("AIProcessFB::") + handler); }
  // Runs the event loop while waiting, which the asynchronous replies need. It returns as soon as
  // the count is reached and so cannot show surplus answers; those are looked for after Settle.
  bool WaitForAnswers(const char* handler, int count, int ms = 10000) {
    return QTest::qWaitFor([&] { return Answers(handler) >= count; }, ms);
  }
  // Lets late replies arrive, so that a second answer would show.
  static void Settle() { QTest::qWait(300); }

  static void Notify(SubjectContent content, void* payload) { AiBlock()->NotifyObserver(content, payload); }
  // Takes the id by value to have a non-const string to point at. That string ends with this call,
  // so a receiver must take what it needs during the notification.
  static void RequestKeyPoints(std::string caseId) { Notify(SC_AI_REQUEST_KEY_POINTS, &caseId); }
  static void RequestDentalArch(const std::string& caseId) {
    DentalArchRequestInfo info{caseId, 1};
    Notify(SC_AI_REQUEST_DENTAL_ARCH, &info);
  }
  static void UploadTeeth(const std::string& caseId, const QString& zipPath) {
    UploadTeethInfo info{caseId, zipPath.toStdString()};
    Notify(SC_AI_UPLOAD_TEETH, &info);
  }

  static MolvraData* data_;
  LogCapture log_;
  Announcements announced_;
};

MolvraData* AiServiceTest::data_ = nullptr;

// Text that does not parse gives an empty object, so the size checks on its contents fail instead
// of the test crashing.
QJsonObject Object(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Runs the chain twice, then checks that the replies match between rounds, that their geometry
// matches the packed teeth and that the requests have the expected form. The login token is set
// beforehand so that its absence from the requests means something.
TEST_F(AiServiceTest, DemoServiceAnswersTheChainFromTheUploadedTeeth) {
  CaseServerProcess server;
  ASSERT_TRUE(server.StartDemo()) << server.LastError().toStdString();
  server.PointSettingsAtServer();
  NetworkRequestFrame::SetLoginToken("login-token-of-the-case-server");
  QTemporaryDir dir;
  const TeethArchive archive = MakeTeethArchive(dir.path(), "1024");
  ASSERT_EQ(archive.teeth.size(), 28u);

  std::vector<std::string> keyPointReplies, archReplies;
  for (int round = 1; round <= 2; ++round) {
    UploadTeeth("1024", archive.zipPath);
    // A successful upload asks for key points at once, from inside the answer.
    ASSERT_TRUE(WaitForAnswers("ResponseKeyPointsFromAI", round));
    EXPECT_EQ(Answers("FinshUploadTeethToAI"), round);
    // Holds one entry per upload so far: after round 2 the block has announced "1024" twice
    // without the test asking for key points.
    EXPECT_EQ(announced_.keyPointRequests, std::vector<std::string>(round, "1024"));
    keyPointReplies.push_back(AiBlock()->GetLastKeyPointsReply());
    RequestDentalArch("1024");
    ASSERT_TRUE(WaitForAnswers("ResponseDentalArchFromAI", round));
    archReplies.push_back(AiBlock()->GetLastDentalArchReply());
  }
  Settle();
  EXPECT_EQ(Answers("ResponseKeyPointsFromAI"), 2);
  EXPECT_EQ(Answers("ResponseDentalArchFromAI"), 2);
  EXPECT_EQ(keyPointReplies[0], keyPointReplies[1]);
  EXPECT_EQ(archReplies[0], archReplies[1]);

  // Eight named points per tooth, each a vertex of its crown; Mesio and
  // Distant on the two sides of the origin along md.
  const QJsonArray teeth = Object(keyPointReplies[0]).value("data").toArray();
  ASSERT_EQ(teeth.size(), 28);
  for (const QJsonValue& entry : teeth) {
    const int fdi = entry["toothId"].toString().toInt();
    ASSERT_EQ(archive.teeth.count(fdi), 1u) << fdi;
    const molvra::test::SyntheticTooth& tooth = archive.teeth.at(fdi);
    // The file holds single precision; a key point is one of its vertices exactly.
    std::set<std::array<float, 3>> vertices;
    for (vtkIdType i = 0; i < tooth.crown->GetNumberOfPoints(); ++i) {
      const double* p = tooth.crown->GetPoint(i);
      vertices.insert({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    std::map<QString, std::vector<double>> points;
    for (const QJsonValue& point : entry["points"].toArray()) {
      const QJsonArray p = point.toArray();
      const QString name = p[3].toString();
      points[name] = {p[0].toDouble(), p[1].toDouble(), p[2].toDouble()};
      const std::array<float, 3> asFloat = {static_cast<float>(points[name][0]), static_cast<float>(points[name][1]),
                                            static_cast<float>(points[name][2])};
      EXPECT_EQ(vertices.count(asFloat), 1u) << fdi << " " << name.toStdString();
      // Widening the float again must give the reply's number back, so the service has to send the
      // stored value without rounding it in the text.
      for (int c = 0; c < 3; ++c) EXPECT_EQ(static_cast<double>(asFloat[c]), points[name][c]) << fdi;
    }
    EXPECT_EQ(points.size(), 8u) << fdi;
    // Dot product of the offset from the tooth's origin with its first axis; the sign tells the
    // side.
    const auto alongMd = [&](const std::vector<double>& p) {
      return (p[0] - tooth.origin[0]) * tooth.axis1[0] + (p[1] - tooth.origin[1]) * tooth.axis1[1] +
             (p[2] - tooth.origin[2]) * tooth.axis1[2];
    };
    EXPECT_GT(alongMd(points["Mesio"]), 0.0) << fdi;
    EXPECT_LT(alongMd(points["Distant"]), 0.0) << fdi;
  }

  // One point per tooth of each jaw, in arch order, at the frame origins.
  const QJsonObject arch = Object(archReplies[0]).value("data").toObject();
  // Drops the teeth the jaws lack from the given order and compares the rest one to one. The two
  // lists name 32 teeth and the archive has 28, so four are skipped. A failed ASSERT inside the
  // lambda leaves just the lambda, so the other jaw is still checked.
  const auto expectOrigins = [&](const char* jaw, std::vector<int> order) {
    const QJsonArray points = arch.value(jaw).toArray();
    std::vector<int> present;
    for (int fdi : order)
      if (archive.teeth.count(fdi)) present.push_back(fdi);
    ASSERT_EQ(points.size(), static_cast<int>(present.size())) << jaw;
    for (size_t i = 0; i < present.size(); ++i) {
      const CVector3d& o = archive.teeth.at(present[i]).origin;
      EXPECT_DOUBLE_EQ(points[int(i)]["x"].toDouble(), o[0]) << jaw << present[i];
      EXPECT_DOUBLE_EQ(points[int(i)]["y"].toDouble(), o[1]) << jaw << present[i];
      EXPECT_DOUBLE_EQ(points[int(i)]["z"].toDouble(), o[2]) << jaw << present[i];
    }
  };
  expectOrigins("upper", {18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28});
  expectOrigins("lower", {48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38});

  // What went over the wire: the form's parts, the JSON bodies exactly, and
  // never the case server's login token.
  const QList<QJsonObject> requests = server.RequestLog();
  // Two rounds of upload, key points and arch make six; the first three are looked at in detail.
  ASSERT_EQ(requests.size(), 6);
  const QJsonObject& upload = requests[0];
  EXPECT_EQ(upload["method"].toString(), "POST");
  EXPECT_EQ(upload["path"].toString(), "/api/v1/align/add");
  EXPECT_EQ(upload["form"].toObject().value("caseNo").toString(), "1024");
  EXPECT_EQ(upload["files"].toObject().value("file").toObject().value("filename").toString(), "1024.zip");
  EXPECT_EQ(upload["files"].toObject().value("file").toObject().value("contentType").toString(),
            "application/octet-stream");
  EXPECT_EQ(requests[1]["path"].toString(), "/api/v1/align/keypoint");
  EXPECT_EQ(requests[1]["body"].toString(), R"({"caseNo":"1024"})");
  EXPECT_EQ(requests[2]["path"].toString(), "/api/v1/align/curve");
  EXPECT_EQ(requests[2]["body"].toString(), R"({"caseNo":"1024","dentalarchtype":1})");
  for (const QJsonObject& request : requests) EXPECT_EQ(request["auth"].toString(), "none");
  NetworkRequestFrame::ClearLoginToken();
}

// Every row is answered exactly once, with the reply or with an empty text.
TEST_F(AiServiceTest, FailedRequestsAreAnsweredOnceWithAnEmptyText) {
  QTemporaryDir certificates;
  QString error;
  ASSERT_TRUE(MakeTestCertificates(certificates.path(), &error)) << error.toStdString();
  // The server presents server.pem, and the client is expected to accept it only in the row that
  // puts ca.pem into the settings.
  const CaseServerProcess::Tls tls{certificates.filePath("server.pem"), certificates.filePath("server.key")};
  // Sent as bodyText, so the block must get exactly these bytes. Inside the script the text is a
  // JSON string, which is why the rows escape its quotes.
  const QByteArray ok = R"({"code":0,"data":[{"toothId":"11","points":[[1,2,3,"Mesio"]]}]})";
  const auto rule = [](const QByteArray& fields) {
    return R"({"rules":[{"method":"POST","path":"/api/v1/align/*",)" + fields + "}]}";
  };
  // The reply reaches the block when HTTP status, certificate and JSON code are in order;
  // otherwise the block still gets its call, with an empty text. Running out of time is logged as
  // error type 0, while HTTP 500, a dropped connection and an untrusted certificate are type 2.
  const struct {
    const char* what;
    QByteArray script;
    bool https;
    bool trustCa;
    bool answered;  // the reply reaches the block
    const char* logged;
  } rows[] = {
      {"code 5", rule(R"("body":{"code":5})"), false, false, false, "post key point  failed! "},
      {"code 0", rule(R"("bodyText":")" + QByteArray(ok).replace("\"", "\\\"") + "\""), false, false, true,
       "post key point success!"},
      {"HTTP 500", rule(R"("status":500,"body":{"code":0})"), false, false, false,
       "post key point  failed!  error type 2"},
      {"no data in time", rule(R"("delayMs":2000,"body":{"code":0})"), false, false, false,
       "post key point  failed!  error type 0"},
      {"dropped", rule(R"("drop":true)"), false, false, false, "post key point  failed!  error type 2"},
      {"not JSON", rule(R"("bodyText":"<html>")"), false, false, false, "post key point  failed! "},
      {"untrusted certificate", rule(R"("bodyText":")" + QByteArray(ok).replace("\"", "\\\"") + "\""), true, false,
       false, "post key point  failed!  error type 2"},
      {"certificate of the configured CA", rule(R"("bodyText":")" + QByteArray(ok).replace("\"", "\\\"") + "\""), true,
       true, true, "post key point success!"},
  };
  for (const auto& row : rows) {
    CaseServerProcess server;
    ASSERT_TRUE(server.StartScripted(row.script, row.https ? tls : CaseServerProcess::Tls()))
        << row.what << server.LastError().toStdString();
    server.PointSettingsAtServer();
    // Given without a scheme, a loopback address would be reached by plain HTTP, so the https rows
    // spell it out. This follows PointSettingsAtServer so that it has the last word.
    if (row.https) SetMain(NetworkSettings::kAiServiceUrlKey, QString("https://127.0.0.1:%1").arg(server.Port()));
    SetMain(NetworkSettings::kCaFileKey, row.trustCa ? certificates.filePath("ca.pem") : QString());
    // 500 ms is well under the 2000 ms delay of "no data in time", so that row ends by timeout.
    NetworkRequest::SetTransferTimeoutMs(500);
    // The log spans the rows, so each row measures from the counts it found.
    const int before = Answers("ResponseKeyPointsFromAI");
    const int loggedBefore = log_.Text().count(row.logged);
    RequestKeyPoints("1024");
    ASSERT_TRUE(WaitForAnswers("ResponseKeyPointsFromAI", before + 1)) << row.what;
    Settle();
    EXPECT_EQ(Answers("ResponseKeyPointsFromAI"), before + 1) << row.what;
    // A failure must replace the stored reply as well, so that the good reply of an earlier row
    // does not show through.
    EXPECT_EQ(AiBlock()->GetLastKeyPointsReply(), row.answered ? ok.toStdString() : std::string()) << row.what;
    EXPECT_GT(log_.Text().count(row.logged), loggedBefore) << row.what;
    SetMain(NetworkSettings::kAiServiceUrlKey, QVariant());
  }
}

// Whatever stops the upload, the block hears of it once and asks for no key points. The missing
// archive is caught before anything is sent, hence 0 requests in that row; the others reach the
// server once and are not retried.
TEST_F(AiServiceTest, RefusedOrUnreadableUploadIsAnsweredFalseWithoutKeyPoints) {
  QTemporaryDir dir;
  const QString zip = dir.filePath("1024.zip");
  ASSERT_TRUE(WriteText(zip, "PK any bytes: the scripted service does not read them"));
  const struct {
    const char* what;
    QByteArray script;
    QString zipPath;
    int requests;
  } rows[] = {
      {"code 3", R"({"rules":[{"path":"/api/v1/align/add","body":{"code":3}}]})", zip, 1},
      {"HTTP 500", R"({"rules":[{"path":"/api/v1/align/add","status":500,"body":{"code":0}}]})", zip, 1},
      {"dropped", R"({"rules":[{"path":"/api/v1/align/add","drop":true}]})", zip, 1},
      {"no data in time", R"({"rules":[{"path":"/api/v1/align/add","delayMs":2000,"body":{"code":0}}]})", zip, 1},
      {"no archive", R"({"rules":[{"path":"/api/v1/align/add","body":{"code":0}}]})", dir.filePath("none.zip"), 0},
  };
  for (const auto& row : rows) {
    CaseServerProcess server;
    ASSERT_TRUE(server.StartScripted(row.script)) << row.what;
    server.PointSettingsAtServer();
    NetworkRequest::SetTransferTimeoutMs(500);
    const int before = Answers("FinshUploadTeethToAI");
    const int failedBefore = log_.Text().count("upload teeth failed! ");
    UploadTeeth("1024", row.zipPath);
    ASSERT_TRUE(WaitForAnswers("FinshUploadTeethToAI", before + 1)) << row.what;
    Settle();
    EXPECT_EQ(Answers("FinshUploadTeethToAI"), before + 1) << row.what;
    EXPECT_EQ(log_.Text().count("upload teeth failed! "), failedBefore + 1) << row.what;
    EXPECT_TRUE(announced_.keyPointRequests.empty()) << row.what;
    EXPECT_EQ(server.RequestLog().size(), row.requests) << row.what;
  }
}

// Message 7 carries a valid payload, so the message value alone must make the bridge ignore it.
// The three AI messages carry null, which must be noticed before the pointer is read.
TEST_F(AiServiceTest, OtherMessagesAndMissingPayloadsAreIgnored) {
  CaseServerProcess server;
  ASSERT_TRUE(server.StartScripted(R"({"rules":[{"path":"/api/v1/align/*","body":{"code":0}}]})"));
  server.PointSettingsAtServer();
  std::string caseId = "1024";
  Notify(static_cast<SubjectContent>(7), &caseId);
  for (SubjectContent content : {SC_AI_UPLOAD_TEETH, SC_AI_REQUEST_KEY_POINTS, SC_AI_REQUEST_DENTAL_ARCH})
    Notify(content, nullptr);
  Settle();
  EXPECT_TRUE(server.RequestLog().isEmpty());
  EXPECT_FALSE(log_.Contains("AIProcessFB::"));
}

TEST_F(AiServiceTest, PendingRequestsAreAnsweredInFinishingOrder) {
  CaseServerProcess server;
  // Each rule serves one request: the first reply is held for 300 ms, the second for 50 ms, so the
  // request that is served last finishes first.
  ASSERT_TRUE(server.StartScripted(R"({"rules":[
      {"path":"/api/v1/align/keypoint","times":1,"delayMs":300,"body":{"code":0,"data":"slow reply"}},
      {"path":"/api/v1/align/keypoint","times":1,"delayMs":50,"body":{"code":0,"data":"fast"}}]})"));
  server.PointSettingsAtServer();
  RequestKeyPoints("A");
  RequestKeyPoints("B");
  ASSERT_TRUE(WaitForAnswers("ResponseKeyPointsFromAI", 2));
  Settle();
  EXPECT_EQ(Answers("ResponseKeyPointsFromAI"), 2);
  // The block logs the size of each text: the fast one came first.
  const QString text = log_.Text();
  // The two texts are told apart by length: the fast reply has 24 bytes and the slow one 30.
  // indexOf gives -1 for a missing line, which the asserts catch before the positions are
  // compared.
  const int fast = text.indexOf(QString("reply bytes: %1").arg(QByteArray(R"({"code":0,"data":"fast"})").size()));
  const int slow = text.indexOf(QString("reply bytes: %1").arg(QByteArray(R"({"code":0,"data":"slow reply"})").size()));
  ASSERT_GE(fast, 0);
  ASSERT_GE(slow, 0);
  EXPECT_LT(fast, slow);
  // The block keeps the reply that finished last, not the one asked for last.
  EXPECT_EQ(AiBlock()->GetLastKeyPointsReply(), R"({"code":0,"data":"slow reply"})");
}

// Tests the client without going through the AI block. TearDown unsets the address and the
// plain-HTTP permission, so that later tests do not inherit them.
class NetworkRequestTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetMain(NetworkSettings::kAiServiceUrlKey, QVariant());
    SetMain(NetworkSettings::kAllowPlainHttpKey, QVariant());
  }
};

TEST_F(NetworkRequestTest, BuildUrlFollowsTheTransportRule) {
  const struct {
    const char* operation;
    const char* address;  // Setting/aiServiceUrl; null: unset
    bool allowPlain;
    const char* url;
  } rows[] = {
      {"curve", "ai.example.org", false, "https://ai.example.org/api/v1/align/curve"},
      {"add", "ai.example.org:8443", false, "https://ai.example.org:8443/api/v1/align/add"},
      {"keypoint", "http://ai.example.org", false, "https://ai.example.org/api/v1/align/keypoint"},
      {"keypoint", "http://ai.example.org", true, "http://ai.example.org/api/v1/align/keypoint"},
      {"automaticsort", "127.0.0.1:9000", false, "http://127.0.0.1:9000/api/v1/align/automaticsort"},
      {"curve", "localhost", false, "http://localhost/api/v1/align/curve"},
      {"curve", "https://127.0.0.1:9000", false, "https://127.0.0.1:9000/api/v1/align/curve"},
      {"curve", nullptr, false, "http://127.0.0.1:8086/api/v1/align/curve"},
      {"segment", "ai.example.org", false, ""},
      {"Curve", "ai.example.org", false, ""},
      {"curve", "user@ai.example.org", false, ""},
      {"curve", "ai.example.org/other", false, ""},
      {"curve", "ai.example.org?x=1", false, ""},
  };
  IniSetting::SetServerAddr("127.0.0.1");
  IniSetting::SetPort(8086);
  for (const auto& row : rows) {
    SetMain(NetworkSettings::kAiServiceUrlKey, row.address ? QVariant(row.address) : QVariant());
    SetMain(NetworkSettings::kAllowPlainHttpKey, row.allowPlain ? "true" : "false");
    EXPECT_EQ(NetworkRequest::BuildUrl(row.operation), row.url)
        << row.operation << " " << (row.address ? row.address : "");
  }
}

// A reply fails if it is not complete JSON or if its code is a number other than 0. A missing
// code, a code of another type and a bare array count as success. The 0.5 row shows that the code
// is not cut to an integer, which would make it 0.
TEST_F(NetworkRequestTest, RepliesAndBodies) {
  const struct {
    const char* reply;
    bool success;
  } rows[] = {
      {R"({"code":0})", true},
      {R"({"code":3})", false},
      {R"({"msg":"x"})", true},
      {R"({"code":"3"})", true},
      {R"({"code":0.5})", false},
      {R"({"code":null})", true},
      {R"([1,2])", true},
      {"not JSON", false},
      {"", false},
      {R"({"code":0)", false},
      {R"({"code":0} trailing)", false},
  };
  for (const auto& row : rows) EXPECT_EQ(NetworkRequest::IsSuccessReply(row.reply), row.success) << row.reply;
  EXPECT_EQ(NetworkRequest::MapToJson({{"caseNo", "A1"}, {"dentalarchtype", 2}}),
            R"({"caseNo":"A1","dentalarchtype":2})");
}

// Two of the four requests reach the server. The unknown operation "segment" and the method value
// 9 fail with type 2 without leaving the client, and their failure callback still runs.
TEST_F(NetworkRequestTest, HeadersAndFailures) {
  CaseServerProcess server;
  ASSERT_TRUE(server.StartScripted(R"({"rules":[{"method":"*","path":"/api/v1/align/*","body":{"code":0}}]})"));
  server.PointSettingsAtServer();
  NetworkRequestFrame::SetLoginToken("login-token-of-the-case-server");
  std::vector<QString> outcomes;
  const auto success = [&](const QByteArray& body) { outcomes.push_back("ok " + QString::fromUtf8(body)); };
  const auto failure = [&](NetworkRequestErrorType type, const QByteArray&) {
    outcomes.push_back(QString("failed %1").arg(type));
  };
  auto* client = NetworkRequest::GetInstance();
  // This text is exactly 20 characters long, the contentLength expected below.
  client->SendJson("keypoint", REQUEST_POST, "twenty bytes of body", success, failure);
  client->SendJson("keypoint", REQUEST_GET, QByteArray(), success, failure);
  client->SendJson("segment", REQUEST_POST, "{}", success, failure);
  client->SendJson("keypoint", static_cast<RequestMethod>(9), "{}", success, failure);
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() >= 4; }, 30000));
  QTest::qWait(200);
  // Completion order is not fixed, so the outcomes are sorted; "failed" comes before "ok".
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<QString>{"failed 2", "failed 2", R"(ok {"code":0})", R"(ok {"code":0})"}));

  const QList<QJsonObject> requests = server.RequestLog();
  ASSERT_EQ(requests.size(), 2);
  for (const QJsonObject& request : requests) {
    EXPECT_EQ(request["userAgent"].toString(), "Windows Client v1.0");
    EXPECT_EQ(request["contentType"].toString(), "application/json");
    // The login token was set above and must not travel to this service.
    EXPECT_EQ(request["auth"].toString(), "none");
    if (request["method"].toString() == "POST")
      EXPECT_EQ(request["contentLength"].toString(), "20");
    else
      EXPECT_FALSE(request.contains("contentLength"));
  }
  NetworkRequestFrame::ClearLoginToken();
}

}  // namespace
