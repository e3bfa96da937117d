// The tooth-detection client against the local case server: what it sends,
// how it reads the replies, its time limit, its images and picks, and the
// demo service's proposals on the demo store's scans-only case.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkAppendPolyData.h>
#include <vtkIdList.h>
#include <vtkPolyDataMapper.h>
#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkSTLReader.h>

#include <chrono>
#include <stdexcept>

#include "IniSetting.h"
#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "net/NetworkRequestFrame.h"
#include "net/tests/CaseServerFixture.h"
#include "tests/support/GraphDefWriter.h"
#include "tests/support/OrientedJaws.h"
#include "tests/support/TestOutput.h"
#include "wizard/ToothDetection.h"
#include "wizard/TrimModelStateView.h"
#include "wizard/tests/DetectionTestUtil.h"

namespace {

using Seeds = std::map<std::string, CVector3d>;

// Writes one key to the application's ini file. The local QSettings object flushes the change when
// it is destroyed at the end of the call, so code that reads the file afterwards sees it. The
// value outlives the test that set it.
void SetMainSetting(const char* key, const QVariant& value) {
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  settings.setValue(QLatin1String(key), value);
}

// Both jaws are built on the first call and shared by the tests of this process. The const covers
// the struct but not the VTK meshes it points to, so a test that edited a mesh would change it for
// the tests after it.
const molvra::test::OrientedJaws& Jaws() {
  static const molvra::test::OrientedJaws jaws = molvra::test::MakeOrientedJaws(20000);
  return jaws;
}

// Distance from a point to a mesh's surface.
double Distance(vtkPolyData* mesh, const CVector3d& p) {
  // The locator is built anew on each call, which costs time in a loop over many points of one
  // mesh. FindClosestPoint reports a squared distance, hence the root at the end.
  auto locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(mesh);
  locator->BuildLocator();
  double closest[3], d2 = 0;
  vtkIdType cell = 0;
  int sub = 0;
  locator->FindClosestPoint(p.Data(), closest, cell, sub, d2);
  return std::sqrt(d2);
}

// Puts a fixed rule for the client's GET check in front of the given one. The text is joined
// without parsing, so detectRule must be a complete JSON object.
QByteArray Script(const QByteArray& detectRule) {
  return R"({"rules":[{"method":"GET","path":"/toothdetect","body":{"ready":true}},)" + detectRule + "]}";
}

// The fields are the reply's members without outer braces, for example a status and a body
// separated by a comma. They follow a comma here, so an empty argument would leave invalid JSON.
QByteArray DetectRule(const QByteArray& fields) {
  return R"({"method":"POST","path":"/toothdetect/detect",)" + fields + "}";
}

// Gives each test a data object with both generated jaws, a block manager and a trim view wired to
// it. A test calls Start() with a scripted reply, asks the view for one jaw's proposal and then
// looks at the seeds, the flag, the log or the server's request log. No server runs until Start()
// is called, so tests that only build an address do without one.
class ToothDetectionServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      ArchObject* jaw = data.GetMouthObject()->GetArchObject(arch);
      jaw->SetArchPolyData(Jaws().mesh[arch]);
      jaw->SetArchExist(true);
    }
    blocks.SetMolvraData(&data);
    // Both keys are rewritten before each test because the ini file keeps what earlier tests
    // stored: the late-reply test leaves a limit of 500 ms, and the plain-HTTP test leaves an
    // address that makes BuildToothDetectUrl throw.
    SetMainSetting("Setting/toothDetectTimeoutMs", 30000);
    SetMainSetting("Setting/toothDetectUrl", "");
  }

  // A new server for each start: a fresh request log and port.
  bool Start(const QByteArray& script, const QStringList& arguments = {}) {
    // Assigning the new object destroys the previous server. The extra arguments must be set
    // before the process starts, and the settings can point at it only afterwards, since each
    // start has its own port.
    serverProcess = std::make_unique<CaseServerProcess>();
    serverProcess->SetExtraArguments(arguments);
    if (!serverProcess->StartScripted(script)) return false;
    serverProcess->PointSettingsAtServer();
    return true;
  }
  // The pointer is null until Start() has been called, so this must not be used before it.
  CaseServerProcess& Server() { return *serverProcess; }

  // A reply mask on the crown of `tooth` (generator numbering) of the jaw.
  std::string MaskOnTooth(ArchType arch, int tooth) {
    // The tip is in the generator's coordinates. Point() places it as the jaw is placed and
    // DisplayOf() turns it into a picture position, where a small disk is drawn. The client's pick
    // at that mask's centroid should then hit this crown. at() throws for a tooth the jaw does not
    // have.
    const molvra::test::SyntheticTooth& t = Jaws().jaw[arch].teeth.at(tooth);
    double x = 0, y = 0;
    detection_test::DisplayOf(Jaws().mesh[arch], arch, Jaws().Point(arch, t.tip), x, y);
    return detection_test::MaskJson(detection_test::DiskMask(x, y, 3));
  }
  // The crown gets the same placement as the jaw's mesh, so a seed's distance to it can be
  // measured directly.
  vtkSmartPointer<vtkPolyData> Crown(ArchType arch, int tooth) {
    return Jaws().Placed(arch, Jaws().jaw[arch].teeth.at(tooth).crown);
  }

  MolvraData data;
  FunctionBlockManager blocks;
  // The view is built with the address of blocks, so it has to be declared after that member.
  // Destruction runs in reverse, which ends the view before the manager and the manager before the
  // data.
  TrimModelStateView view{nullptr, &blocks};
  std::unique_ptr<CaseServerProcess> serverProcess;
};

// Runs one proposal with an empty prediction and judges the client by what the server recorded.
// The server also saves the parts it receives into a folder, so the posted picture can be opened
// and measured.
TEST_F(ToothDetectionServerTest, OneCheckThenOnePostWithOneImagePartAndNoCredentials) {
  const QString parts = QDir(QString::fromStdString(molvra::test::MakeTempDir("detect-parts"))).absolutePath();
  ASSERT_TRUE(Start(Script(DetectRule(R"("body":{"success":true,"predictions":{"bbox":[],"labels":[],"mask":[]}})")),
                    {"--save-parts", parts}));
  // The token is set on purpose: only with one present does "none" in the log show that the client
  // leaves it out. It is static state, so it is cleared right after the call and does not reach
  // other tests.
  NetworkRequestFrame::SetLoginToken("login-token-of-the-user");
  Seeds seeds;
  bool flag = false;
  view.AbstractPredictionSeedPoint(kUpperArch, seeds, flag);
  NetworkRequestFrame::ClearLoginToken();
  EXPECT_TRUE(flag);
  EXPECT_TRUE(seeds.empty());

  const QList<QJsonObject> log = Server().RequestLog();
  // An ASSERT, because the next lines index both entries. One proposal must make exactly two
  // requests, the check and then the post.
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log[0]["method"].toString(), "GET");
  EXPECT_EQ(log[0]["path"].toString(), "/toothdetect");
  EXPECT_EQ(log[1]["method"].toString(), "POST");
  EXPECT_EQ(log[1]["path"].toString(), "/toothdetect/detect");
  EXPECT_TRUE(log[1]["contentType"].toString().startsWith("multipart/form-data; boundary="));
  for (const QJsonObject& entry : log) EXPECT_EQ(entry["auth"].toString(), "none") << "an Authorization header";
  const QJsonArray sent = log[1]["parts"].toArray();
  ASSERT_EQ(sent.size(), 1);
  const QJsonObject part = sent[0].toObject();
  EXPECT_EQ(part["name"].toString(), "image");
  EXPECT_EQ(part["filename"].toString(), "image");
  EXPECT_FALSE(part["hasContentType"].toBool());
  QFile saved(parts + "/" + part["saved"].toString());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray jpeg = saved.readAll();
  EXPECT_EQ(jpeg.size(), part["size"].toInt());
  // The matrix wraps the byte array's memory without copying it, so jpeg must stay alive until
  // imdecode returns.
  const cv::Mat image = cv::imdecode(cv::Mat(1, jpeg.size(), CV_8U, const_cast<char*>(jpeg.data())), cv::IMREAD_COLOR);
  EXPECT_EQ(image.cols, 512);
  EXPECT_EQ(image.rows, 512);
  EXPECT_EQ(image.channels(), 3);

  // A secret form field is listed but never saved.
  UploadObject(Server().BaseUrl(), "upload-token-value", "k/1.txt", "file bytes");
  const QJsonArray upload = Server().RequestLog().back()["parts"].toArray();
  ASSERT_EQ(upload.size(), 3);
  // Comparing two booleans checks both directions: each field except the token must have a saved
  // file, and the token must have none.
  for (const QJsonValue& field : upload)
    EXPECT_EQ(field.toObject().contains("saved"), field.toObject()["name"].toString() != "token")
        << field.toObject()["name"].toString().toStdString();
  // The files are searched by content, so the token would be found under whatever name it had been
  // written.
  for (const QFileInfo& file : QDir(parts).entryInfoList(QDir::Files)) {
    QFile f(file.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("upload-token-value")) << file.fileName().toStdString();
  }
  QDir(parts).removeRecursively();
}

// Starts a new server for each row, asks for the upper jaw and compares the flag, the seeds' names
// and a log line. The last part checks which of two detections with the same name is kept.
TEST_F(ToothDetectionServerTest, RepliesToSeedsAndFlags) {
  // Two different crowns, so a seed's position tells which of the two detections it came from.
  const std::string first = MaskOnTooth(kUpperArch, 6), second = MaskOnTooth(kUpperArch, 11);
  const std::string empty = detection_test::MaskJson(std::vector<unsigned char>(512 * 512, 0));
  struct Row {
    const char* what;
    QByteArray detect;  // the detection rule's reply fields; empty: server stopped
    bool flag;
    std::vector<std::string> names;
    const char* logLine;
  };
  // In the upper jaw label 3 gives "13", and two of them share one map entry though the log lists
  // both. Label 0 gives "N" and label 17 an empty name, each still with a seed, while label 5 gets
  // none because its mask is empty. Success must be the boolean true: the number 1 clears the flag
  // just as a body that is not JSON does. Status 500 and a stopped server end as exceptions, even
  // with a success body.
  const std::vector<Row> rows = {
      {"empty arrays", R"("body":{"success":true,"predictions":{"bbox":[],"labels":[],"mask":[]}})", true, {}, ""},
      {"success 1",
       R"("body":{"success":1,"predictions":{"bbox":[],"labels":[],"mask":[]}})",
       false,
       {},
       "flag = false ! archtype0"},
      {"two label-3 detections",
       QByteArray::fromStdString(
           R"("body":{"success":true,"predictions":{"bbox":[[0,0,1,1],[0,0,1,1]],"labels":[3,3],"mask":[)" + first +
           "," + second + "]}}"),
       true,
       {"13"},
       "AI tooth Id:13,13,"},
      {"label 0, label 17 and an empty mask",
       QByteArray::fromStdString(R"("body":{"success":true,"predictions":{"labels":[0,17,5],"mask":[)" + first + "," +
                                 second + "," + empty + "]}}"),
       true,
       {"", "N"},
       "AI tooth Id:N,,"},
      {"predictions missing", R"("body":{"success":true})", true, {}, ""},
      {"not JSON",
       R"("bodyText":"<html>busy</html>","contentType":"text/html")",
       false,
       {},
       "flag = false ! archtype0"},
      {"HTTP 500", R"("status":500,"body":{"success":true})", false, {}, "Throw an exception ! archtype0"},
      {"server stopped", "", false, {}, "Throw an exception ! archtype0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The row for the stopped server also starts one, so that the settings hold an address where
    // nothing answers after Stop(). Its placeholder body keeps the script valid JSON.
    ASSERT_TRUE(Start(Script(DetectRule(row.detect.isEmpty() ? R"("body":{})" : row.detect))));
    if (row.detect.isEmpty()) Server().Stop();
    LogCapture log;
    Seeds seeds;
    // Starts as the opposite of the expected value, so the row passes only if the call really
    // writes the flag.
    bool flag = !row.flag;
    view.AbstractPredictionSeedPoint(kUpperArch, seeds, flag);
    EXPECT_EQ(flag, row.flag);
    std::vector<std::string> names;
    // A map iterates in key order, so the expected names must be listed sorted; the empty name
    // comes before "N".
    for (const auto& seed : seeds) names.push_back(seed.first);
    EXPECT_EQ(names, row.names);
    if (*row.logLine) EXPECT_TRUE(log.Contains(row.logLine)) << log.Text().toStdString();
  }
  // The second label-3 detection's point is on the crown it marks.
  ASSERT_TRUE(Start(Script(DetectRule(QByteArray::fromStdString(
      R"("body":{"success":true,"predictions":{"labels":[3,3],"mask":[)" + first + "," + second + "]}}")))));
  Seeds seeds;
  bool flag = false;
  view.AbstractPredictionSeedPoint(kUpperArch, seeds, flag);
  // Must stop the test when the name is missing, because seeds["13"] would otherwise insert a
  // default point and the distances would be measured from that.
  ASSERT_EQ(seeds.count("13"), 1u);
  // Close to crown 11 and more than 1 away from crown 6: the later detection has replaced the
  // earlier one of the same name.
  EXPECT_LT(Distance(Crown(kUpperArch, 11), seeds["13"]), 0.01);
  EXPECT_GT(Distance(Crown(kUpperArch, 6), seeds["13"]), 1.0);
}

// The reply is held back for 3000 ms against a limit of 500 ms, first in a direct post and then
// through the view, where the exception must turn into a false flag and a log line.
TEST_F(ToothDetectionServerTest, ALateReplyEndsAtTheTimeLimitAsAnError) {
  ASSERT_TRUE(Start(Script(DetectRule(R"("delayMs":3000,"body":{"success":true})"))));
  const QString url = BuildToothDetectUrl(ToothDetectServiceUrl(), 500);
  const auto start = std::chrono::steady_clock::now();
  // The post sends the bytes as given, so plain text is enough to test the time limit.
  EXPECT_THROW(PostDetectionImage(url, QByteArray("not an image"), kUpperArch, 500), std::runtime_error);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
  // The lower bound rules out a call that failed at once, for instance on a refused connection,
  // and leaves 50 ms for timer inaccuracy. The upper bound lies well before the delayed reply.
  EXPECT_GE(elapsed, std::chrono::milliseconds(450));

  // Through the jaw's proposal with the setting: handled as a network error.
  SetMainSetting("Setting/toothDetectTimeoutMs", 500);
  LogCapture log;
  Seeds seeds;
  // Starts as true, so the false expected below must come from the call. The lower jaw is used
  // here, hence archtype1 in the log line.
  bool flag = true;
  view.AbstractPredictionSeedPoint(kLowerArch, seeds, flag);
  EXPECT_FALSE(flag);
  EXPECT_TRUE(log.Contains("Throw an exception ! archtype1"));
}

// No server is started: the refusal must come from building the address, before a request could be
// made.
TEST_F(ToothDetectionServerTest, PlainHttpOffThisMachineIsRefusedBeforeSending) {
  SetMainSetting("Setting/toothDetectUrl", "http://192.0.2.1:5001");
  EXPECT_THROW(BuildToothDetectUrl(ToothDetectServiceUrl(), 500), std::runtime_error);
  // The host is this machine here, so what is left to refuse is the user name and password in the
  // address.
  SetMainSetting("Setting/toothDetectUrl", "http://user:pw@127.0.0.1:5001");
  EXPECT_THROW(BuildToothDetectUrl(ToothDetectServiceUrl(), 500), std::runtime_error);
}

// Mean column and row of the lit pixels of a capture.
cv::Point2d LitMiddle(const cv::Mat& capture) {
  cv::Mat grey;
  cv::cvtColor(capture, grey, cv::COLOR_RGB2GRAY);
  // With the binary flag each pixel above 10 counts as 1, so m00 is the number of lit pixels and
  // the quotients are mean positions. A dark capture gives 0/0, and the comparisons made with that
  // result fail.
  const cv::Moments m = cv::moments(grey > 10, true);
  return cv::Point2d(m.m10 / m.m00, m.m01 / m.m00);
}

// Checks the camera by drawing only part of a jaw in the frame of the whole jaw and seeing where
// the lit pixels lie. It then picks at each tooth's position and checks that the cell found
// belongs to that tooth.
TEST(ToothDetectionImage, JawsSeenFromTheirOcclusalSidesAndPicksOnTheirTeeth) {
  const molvra::test::OrientedJaws& jaws = Jaws();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    // The crowns on the +x side only, and the front four only.
    auto plusX = vtkSmartPointer<vtkAppendPolyData>::New();
    auto front = vtkSmartPointer<vtkAppendPolyData>::New();
    for (const auto& [id, tooth] : jaws.jaw[arch].teeth) {
      const CVector3d origin = jaws.Point(arch, tooth.origin);
      if (origin[0] > 0) plusX->AddInputData(jaws.Placed(arch, tooth.crown));
      if (origin[2] > 10) front->AddInputData(jaws.Placed(arch, tooth.crown));
    }
    plusX->Update();
    front->Update();
    const CVector3d direction = DetectionViewDirection(arch);
    vtkSmartPointer<vtkRenderer> renderer;
    vtkSmartPointer<vtkRenderWindow> window;
    // The whole jaw frames the camera; each half is rendered in its frame.
    RenderArchImage(jaws.mesh[arch], direction.Data(), renderer, window, 512);
    const cv::Mat whole = RenderWindowToMat(window);
    // The window is drawn at twice the requested 512, so the pixel limits below refer to a picture
    // 1024 wide and high.
    ASSERT_EQ(whole.cols, 1024);
    ASSERT_EQ(whole.rows, 1024);
    ASSERT_EQ(whole.channels(), 3);
    if (arch == kUpperArch) {
      // The capture starts with the bottom row and holds RGB, while imencode expects the top row
      // first and BGR. Without both changes the saved picture would be upside down with red and
      // blue swapped.
      cv::Mat upright;
      cv::flip(whole, upright, 0);
      cv::cvtColor(upright, upright, cv::COLOR_RGB2BGR);
      std::vector<uchar> png;
      ASSERT_TRUE(cv::imencode(".png", upright, png));
      ASSERT_TRUE(molvra::test::WriteBytesFile(molvra::test::OutputDir() + "/tooth-detect-upper-capture.png",
                                               std::string(png.begin(), png.end())));
    }
    // Only the mapper's input is swapped. The camera stays as the whole jaw set it; framing the
    // half jaw anew would centre it and hide the side it lies on.
    vtkActor* actor = renderer->GetActors()->GetLastActor();
    vtkPolyDataMapper::SafeDownCast(actor->GetMapper())->SetInputData(plusX->GetOutput());
    window->Render();
    // The middle column is 512, so the limits 560 and 464 ask for a shift of at least 48 pixels to
    // the expected side.
    const cv::Point2d plus = LitMiddle(RenderWindowToMat(window));
    if (arch == kUpperArch)
      EXPECT_GT(plus.x, 560) << "the upper jaw seen from below has +x to the right";
    else
      EXPECT_LT(plus.x, 464) << "the lower jaw seen from above has +x to the left";
    vtkPolyDataMapper::SafeDownCast(actor->GetMapper())->SetInputData(front->GetOutput());
    window->Render();
    EXPECT_GT(LitMiddle(RenderWindowToMat(window)).y, 560) << "first row is the bottom row; the incisors are on top";

    // A pick at a tooth's mask centroid gives a cell of that tooth.
    vtkPolyDataMapper::SafeDownCast(actor->GetMapper())->SetInputData(jaws.mesh[arch]);
    // The whole mesh has to be back in the mapper and drawn before picking, because the cell found
    // is looked up in that mesh and not in the partial ones.
    window->Render();
    for (const auto& [id, tooth] : jaws.jaw[arch].teeth) {
      double x = 0, y = 0;
      const CVector3d tip = jaws.Point(arch, tooth.tip);
      detection_test::DisplayOf(jaws.mesh[arch], arch, tip, x, y);
      double cx = 0, cy = 0;
      // Takes a reply's route from mask to centroid to pick, instead of picking at the projected
      // tip directly.
      ASSERT_TRUE(MaskCentroid(detection_test::DiskMask(x, y, 4), 512, 512, cx, cy));
      const double display[2] = {cx, cy};
      const vtkIdType cell = PickDisplayPoint(renderer, display);
      // Stops here on a miss, since a negative cell id must not reach GetCellPoints.
      ASSERT_GE(cell, 0) << id;
      double centre[3] = {0, 0, 0};
      auto points = vtkSmartPointer<vtkIdList>::New();
      jaws.mesh[arch]->GetCellPoints(cell, points);
      for (vtkIdType i = 0; i < points->GetNumberOfIds(); ++i)
        for (int a = 0; a < 3; ++a)
          centre[a] += jaws.mesh[arch]->GetPoint(points->GetId(i))[a] / points->GetNumberOfIds();
      // The average of a cell's corners lies on the cell, so a distance near zero to the crown's
      // own mesh shows that the cell is part of that crown.
      EXPECT_LT(Distance(jaws.Placed(arch, tooth.crown), CVector3d(centre[0], centre[1], centre[2])), 1e-6) << id;
    }
  }
}

}  // namespace
