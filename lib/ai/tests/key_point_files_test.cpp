// The key-point files: the data-info document's bytes, the readers of the
// key-point list, the FeaturePoints and reference files, and the decision of
// LoadDataInfoFromFile.
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <vtkActor.h>
#include <vtkRenderer.h>

#include "KeyPointCase.h"
#include "ai/KeyPointFiles.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothID.h"
#include "core/ToothObject.h"
#include "tests/support/InteractorEvents.h"

using namespace molvra::test;
namespace fs = std::filesystem;

namespace {

// A parse error is recorded with EXPECT and the document is still returned, because ASSERT cannot
// be used in a function that returns a value. The test then goes on with whatever rapidjson left
// in the document, so the first failure printed is the one to look at.
rapidjson::Document Parse(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

// Qt takes a plain function as its message handler, which cannot carry an object with it, so the
// running capture is reached through this pointer. It has room for one capture at a time: the end
// of a nested one would set it to null and the outer one would record nothing more.
std::vector<std::string>* g_debugLines = nullptr;
// Messages of other types are swallowed while this handler is installed, since nothing passes them
// on to the previous one.
void RecordDebug(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtDebugMsg && g_debugLines) g_debugLines->push_back(text.toStdString());
}

// Debug lines of the Qt stream while it lives.
struct DebugCapture {
  // The pointer is set before the handler goes in, so the first message already has a place to go.
  DebugCapture() {
    g_debugLines = &lines;
    previous = qInstallMessageHandler(RecordDebug);
  }
  // The previous handler returns first and the pointer is cleared after it, before the member it
  // points at is destroyed.
  ~DebugCapture() {
    qInstallMessageHandler(previous);
    g_debugLines = nullptr;
  }
  std::vector<std::string> lines;
  QtMessageHandler previous = nullptr;
};

TEST(KeyPointListTest, ReadsToothIdsAndPointEntriesByType) {
  // A string id is read from its leading digits: "11a" gives 11, while "a11" and the too large
  // "99999999999" give 0 and still yield an entry. A fractional id, or points that are absent or
  // no array, drop the whole tooth. A bad point entry drops only itself, and a fifth element after
  // the name does no harm.
  const struct {
    const char* list;
    // Whether a toothId given as a JSON integer is accepted; when false, only string ids are read
    // and the entry with the plain 11 is skipped.
    bool integerIds;
    int teeth;  // entries read
    int fdi;    // of the first
    int types;  // named points of the first
  } rows[] = {
      {R"([{"toothId":11,"points":[]}])", true, 1, 11, 0},
      {R"([{"toothId":"11","points":[]}])", true, 1, 11, 0},
      {R"([{"toothId":"11a","points":[]}])", true, 1, 11, 0},
      {R"([{"toothId":"a11","points":[]}])", true, 1, 0, 0},
      {R"([{"toothId":11,"points":[]}])", false, 0, 0, 0},
      {R"([{"toothId":"99999999999","points":[]}])", true, 1, 0, 0},
      {R"([{"toothId":11.5,"points":[]}])", true, 0, 0, 0},
      {R"([{"toothId":"11"}])", true, 0, 0, 0},
      {R"([{"toothId":"11","points":{}}])", true, 0, 0, 0},
      {R"([7,{"toothId":"11","points":[[1,2,3,"Mesio"]]}])", true, 1, 11, 1},
      {R"([{"toothId":"11","points":[["x",2,3,"Mesio"],[1,2,3],[1,2,3,4],[1,2,3,"mesio"]]}])", true, 1, 11, 0},
      {R"([{"toothId":"11","points":[[1,2,3,"Lip"],[4,5,6,"Lip"],[0,0,0,"Distant",9]]}])", true, 1, 11, 2},
      {R"({"toothId":"11","points":[]})", true, 0, 0, 0},
  };
  for (const auto& row : rows) {
    const auto teeth = keypoints::ReadKeyPointList(Parse(row.list), row.integerIds);
    ASSERT_EQ(static_cast<int>(teeth.size()), row.teeth) << row.list;
    if (teeth.empty()) continue;
    EXPECT_EQ(teeth[0].fdi, row.fdi) << row.list;
    EXPECT_EQ(static_cast<int>(teeth[0].points.size()), row.types) << row.list;
  }
  // Integer coordinates read as doubles; a repeated name keeps its last point.
  auto teeth =
      keypoints::ReadKeyPointList(Parse(R"([{"toothId":"11","points":[[1,2,3,"Mesio"],[4,5,6,"Mesio"]]}])"), true);
  EXPECT_EQ(teeth[0].points.at(Mesio), (keypoints::Point{4.0, 5.0, 6.0}));
  // Past 64 point entries nothing more is applied.
  std::string many = R"([{"toothId":"11","points":[)";
  // All 64 entries bear the same name, which shows that the bound counts entries read and not
  // names kept: the map holds one point, yet entries 65 and 66 are refused and counted as ignored.
  for (int i = 0; i < 64; ++i) many += R"([0,0,0,"Lip"],)";
  many += R"([1,1,1,"Mesio"],[2,2,2,"Tongue"]]}])";
  teeth = keypoints::ReadKeyPointList(Parse(many), true);
  EXPECT_EQ(teeth[0].points.count(Mesio), 0u);
  EXPECT_EQ(teeth[0].ignoredPoints, 2u);
}

TEST(KeyPointListTest, ArchValuesAndTheTextBound) {
  // Missing coordinates read as 0, so {"y":5} becomes (0, 5, 0), but a coordinate of the wrong
  // type drops the point, as does an element that is no object. Two of the four upper entries
  // remain. A jaw that is no array reads as empty.
  const auto arch = keypoints::ReadArchValue(
      Parse(R"({"upper":[{"x":1,"y":2,"z":3},{"y":5},7,{"x":"1","y":0,"z":0}],"lower":{},"centerjaw":{"x":1}})"));
  ASSERT_EQ(arch.upper.size(), 2u);
  EXPECT_EQ(arch.upper[0], (keypoints::Point{1, 2, 3}));
  EXPECT_EQ(arch.upper[1], (keypoints::Point{0, 5, 0}));
  EXPECT_TRUE(arch.lower.empty());
  EXPECT_TRUE(keypoints::ReadArchValue(Parse("null")).upper.empty());

  rapidjson::Document document;
  document.Parse(R"({"kept":1})");
  // Trailing spaces are valid JSON, so the length alone decides here: at three bytes over the
  // bound the text is refused, and cut to exactly the bound it parses.
  std::string big = "[1]" + std::string(keypoints::kMaxTextBytes, ' ');
  EXPECT_FALSE(keypoints::ParseJsonText(big, document));
  big.resize(keypoints::kMaxTextBytes);
  EXPECT_TRUE(keypoints::ParseJsonText(big, document));
  EXPECT_TRUE(document.IsArray());
  EXPECT_FALSE(keypoints::ParseJsonText("", document));
  EXPECT_FALSE(keypoints::ParseJsonText("[1] [2]", document));
  // Still the array from the last good text: a refused text must not touch the caller's document.
  EXPECT_TRUE(document.IsArray());
}

// A one-line file fed through a pipe: the reader takes at most the bound and
// one byte more, then refuses, instead of waiting for the end of the line.
TEST(KeyPointListTest, AOneLineFileIsReadOnlyUpToTheBound) {
  // The process id keeps test processes running side by side from sharing one pipe.
  const fs::path folder = fs::temp_directory_path() / ("molvra-kp-fifo-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string fifo = (folder / "KeyPoints.dat").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Without this, writing to the pipe after the reader has closed it would end the whole test
  // process; ignored, the signal turns into a failed write that stops the loop below. The setting
  // holds for the rest of the process.
  std::signal(SIGPIPE, SIG_IGN);
  // Three bounds of '[' without a line break; the writer stops when the
  // reader has gone.
  const std::size_t offered = 3 * keypoints::kMaxTextBytes;
  std::atomic<std::size_t> written{0};
  // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs its
  // own thread while this one calls the reader.
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string chunk(64 * 1024, '[');
    while (written < offered) {
      const ssize_t n = ::write(fd, chunk.data(), chunk.size());
      if (n <= 0) break;
      // A write may take only part of the chunk, so the bytes accepted are counted, not the bytes
      // offered.
      written += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  std::string text = "kept";
  EXPECT_FALSE(keypoints::ReadTextFile(fifo, text));
  // Joined before the count is checked, so that the number is final.
  writer.join();
  EXPECT_EQ(text, "kept");
  // What the pipe buffers beyond the reader's last read is all it may take more.
  EXPECT_LT(written.load(), keypoints::kMaxTextBytes + 2 * 1024 * 1024);
  fs::remove_all(folder);

  // At the bound a file is read, a line feed added where the line has none.
  const std::string path = (folder.string() + "-file");
  WriteFile(path, "[1]");
  EXPECT_TRUE(keypoints::ReadTextFile(path, text));
  EXPECT_EQ(text, "[1]\n");
  // The bound covers the text with its added line feed: a file one byte short of it comes out at
  // exactly the bound, and a file of the full size would end one byte over and is refused.
  WriteFile(path, std::string(keypoints::kMaxTextBytes - 1, ' '));
  EXPECT_TRUE(keypoints::ReadTextFile(path, text));
  EXPECT_EQ(text.size(), keypoints::kMaxTextBytes);
  WriteFile(path, std::string(keypoints::kMaxTextBytes, ' '));
  EXPECT_FALSE(keypoints::ReadTextFile(path, text));
  fs::remove(path);
}

// Each test gets a new fixture and so its own case and block; no points, markers or messages carry
// over from one test to the next.
class KeyPointFilesTest : public ::testing::Test {
 protected:
  void Apply(const std::string& list) { c.block->SetKeyPoints(Parse(list)); }
  KeyPointCase c;
};

TEST_F(KeyPointFilesTest, TheStoreIsWrittenCompactInToothAndTypeOrder) {
  // Teeth and points are given in reverse order, one id as a string and some coordinates as
  // integers. The store must sort them, write ids as integers and coordinates as doubles (2
  // becomes 2.0), and keep the tooth that has no points.
  Apply(R"([{"toothId":31,"points":[]},{"toothId":"11","points":[[1.5,2,3,"Tongue"],[0.25,-1,7,"Mesio"]]}])");
  const std::string path = c.Path("UserDataInfo/KeyPoints.dat");
  std::filesystem::create_directories(c.Path("UserDataInfo"));
  c.block->SaveKeyPointsToJsonFile(path);
  const std::string golden =
      R"({"keyPoints":[{"toothId":11,"points":[[0.25,-1.0,7.0,"Mesio"],[1.5,2.0,3.0,"Tongue"]]},)"
      R"({"toothId":31,"points":[]}]})";
  EXPECT_EQ(ReadBytes(path), golden);
  c.block->SaveKeyPointsToJsonFile(path);
  EXPECT_EQ(ReadBytes(path), golden);
}

TEST_F(KeyPointFilesTest, BothFilesHoldTheOneDocumentInItsMemberOrder) {
  std::filesystem::create_directories(c.Path("record"));
  WriteFile(c.Path("UserDataInfo/KeyPoints.dat"), "{}");
  const std::string reply = R"({"code":0,"data":[{"toothId":11,"points":[[1,2,3,"Mesio"]]}]})";
  c.block->ResponseKeyPointsFromAI(reply);
  // The reply's list is recorded as it came, with its integer coordinates; they turn into doubles
  // only once the list is written from the block's own points.
  EXPECT_EQ(c.DataInfo(), R"({"keyPoints":[{"toothId":11,"points":[[1,2,3,"Mesio"]]}]})");

  std::string recordAtRequest;
  // The record is read at the moment the request goes out, which proves that the upload is on disk
  // before the key points are asked for.
  c.messages.onMessage = [&](int content) {
    if (content == SC_AI_REQUEST_KEY_POINTS) recordAtRequest = c.DataInfo();
  };
  c.block->FinshUploadTeethToAI(true);
  const std::string record = R"({"keyPoints":[{"toothId":11,"points":[[1,2,3,"Mesio"]]}],"uploadTeeth":true})";
  EXPECT_EQ(c.DataInfo(), record);
  EXPECT_EQ(recordAtRequest, record);
  EXPECT_EQ(c.messages.caseIds, std::vector<std::string>{"case_2600"});

  PressKey(c.scene.interactor, "e", {true});  // shows
  EXPECT_TRUE(c.block->GetIsKeyPointsVisible());
  PressKey(c.scene.interactor, "e", {true});  // stores and hides
  // Hiding writes keyPoints anew from the points held, so the member now stands after uploadTeeth
  // and its coordinates read 1.0, 2.0, 3.0.
  EXPECT_EQ(c.StoredKeyPoints(),
            R"({"uploadTeeth":true,"keyPoints":[{"toothId":11,"points":[[1.0,2.0,3.0,"Mesio"]]}]})");

  // false replaces true, last; a document that is no object starts afresh.
  c.block->FinshUploadTeethToAI(false);
  EXPECT_EQ(c.DataInfo(), R"({"keyPoints":[{"toothId":11,"points":[[1.0,2.0,3.0,"Mesio"]]}],"uploadTeeth":false})");
  WriteFile(c.Path("record/AiDataInfo.json"), "[1,2]");
  c.block->LoadDataInfoFromFile();  // an array: not uploaded, so a package goes out
  c.block->FinshUploadTeethToAI(false);
  EXPECT_EQ(c.DataInfo(), R"({"uploadTeeth":false})");
}

TEST_F(KeyPointFilesTest, KeyPointListsMakeOneMarkerPerNamedPoint) {
  const int before = c.Props();
  Apply(
      R"([{"toothId":"11","points":[[1,2,3,"Mesio"],["x",2,3,"Distant"],[0,0,0,"mesio"],[4,5,6,"Lip"],[7,8,9,"Lip"]]},)"
      R"({"toothId":"a11","points":[[1,1,1,"Mesio"]]},{"toothId":"18","points":[[1,1,1,"Mesio"]]},)"
      R"({"toothId":"31","points":[[1,1,1,"Mesio"]]},{"toothId":31,"points":[[2,2,2,"Tongue"]]}])");
  const auto& points = c.block->GetKeyPoints();
  // The tables are keyed by ToothID, not by the FDI number in the list: FDI 11 is 8 and FDI 31 is
  // 24.
  ASSERT_EQ(points.count(8), 1u);
  EXPECT_EQ(points.at(8).at(Mesio), CVector3d(1.0, 2.0, 3.0));
  EXPECT_EQ(points.at(8).at(Lip), CVector3d(7, 8, 9));
  EXPECT_EQ(points.at(8).size(), 2u);
  EXPECT_EQ(points.count(1), 0u);  // FDI 18: the case has no such tooth
  // A tooth listed twice keeps its second markers; the first left the scene.
  ASSERT_EQ(c.block->GetKeyPointActors().at(24).size(), 1u);
  EXPECT_EQ(c.block->GetKeyPointActors().at(24).count(Tongue), 1u);
  EXPECT_EQ(points.at(24).size(), 2u);  // the store keeps both points
  // Two markers on tooth 8 and one on tooth 24, whose first marker was taken out when its second
  // entry came.
  EXPECT_EQ(c.Props(), before + 3);
  // The features hold the tooth's whole map; markers share the tooth's transform.
  EXPECT_EQ(c.Mouth()->GetToothFeatureObject(8)->GetKeyPoints().size(), 2u);
  vtkActor* mesio = c.block->GetKeyPointActors().at(8).at(Mesio);
  // The very same transform object, not an equal one, so that a marker moves with its tooth
  // without being updated.
  EXPECT_EQ(mesio->GetUserTransform(), c.Mouth()->GetToothObject(8)->GetToothActor()->GetUserTransform());
  EXPECT_FALSE(mesio->GetVisibility());
  // While markers exist a list changes nothing.
  Apply(R"([{"toothId":"11","points":[[9,9,9,"Mesio"]]}])");
  EXPECT_EQ(c.block->GetKeyPoints().at(8).at(Mesio), CVector3d(1, 2, 3));
}

TEST_F(KeyPointFilesTest, FeaturePointsFillTheStoreWithoutMarkers) {
  WriteFile(c.Path("AI_data/FeaturePoints.json"),
            R"({"FeaturePoints":[{"toothId":"11","points":[[1,2,3,"Mesio"],[4,5,6,"mesio"],[7,8,9.5,"Lip"]]},)"
            R"({"toothId":41,"points":[[1,2,3,"Mesio"]]},{"toothId":"17","points":[[1,2,3,"Mesio"]]}]})");
  const int before = c.Props();
  c.block->ReadKeyPointsFromFile();
  const auto& points = c.block->GetKeyPoints();
  ASSERT_EQ(points.size(), 1u);  // 41 as an integer, and 17 that the case lacks, are skipped
  EXPECT_EQ(points.at(8).size(), 2u);
  EXPECT_EQ(points.at(8).at(Lip), CVector3d(7, 8, 9.5));
  EXPECT_EQ(c.Mouth()->GetToothFeatureObject(8)->GetKeyPoints().size(), 2u);
  EXPECT_TRUE(c.block->GetKeyPointActors().empty());
  EXPECT_EQ(c.Props(), before);
}

TEST_F(KeyPointFilesTest, TheReferenceFileMakesFixedMarkers) {
  // Checked first, so that the folder found after the call is known to have been made by it.
  ASSERT_FALSE(std::filesystem::exists(c.Path("record")));
  c.block->LoadDataInfoFromVostrand();
  EXPECT_TRUE(std::filesystem::is_directory(c.Path("record")));
  EXPECT_TRUE(c.block->GetKeyPoints().empty());

  // A single tooth object without the enclosing array is not a list and must place nothing.
  WriteFile(c.Path("record/case_2600_test1.json"), R"({"toothId":"11","points":[[1,2,3,"Mesio"]]})");
  c.block->LoadDataInfoFromVostrand();
  EXPECT_TRUE(c.block->GetKeyPoints().empty());

  WriteFile(c.Path("record/case_2600_test1.json"), R"([{"toothId":"11","points":[[1,2,3,"Mesio"]]}])");
  c.block->LoadDataInfoFromVostrand();
  ASSERT_EQ(c.block->GetReferenceKeyPointActors().at(8).size(), 1u);
  EXPECT_TRUE(c.block->GetKeyPointActors().empty());
  vtkActor* marker = c.block->GetReferenceKeyPointActors().at(8).at(Mesio);
  // Without a user transform a reference marker stays where it was placed when the tooth moves,
  // unlike the markers of the block's own key points.
  EXPECT_EQ(marker->GetUserTransform(), nullptr);
  EXPECT_EQ(c.block->GetKeyPoints().at(8).at(Mesio), CVector3d(1, 2, 3));
}

TEST_F(KeyPointFilesTest, LoadDataInfoFromFileDecidesFromTheRecord) {
  const std::string list = R"([{"toothId":"11","points":[[1,2,3,"Mesio"]]}])";
  // Two separate questions are decided: a non-empty list is applied whether or not the teeth were
  // uploaded, and one message at most goes out. Teeth not uploaded ask for an upload, even when
  // points were applied; teeth uploaded without points ask for key points; with both, nothing is
  // sent.
  const struct {
    const char* what;
    std::string file;  // "" : no file
    std::vector<int> messages;
    bool applied;
    std::vector<std::string> debug;
  } rows[] = {
      {"no file", "", {SC_AI_UPLOAD_TEETH}, false, {}},
      {"not uploaded",
       R"({"uploadTeeth":false,"keyPoints":)" + list + "}",
       {SC_AI_UPLOAD_TEETH},
       true,
       {"post key point success!"}},
      {"uploaded with key points",
       R"({"uploadTeeth":true,"keyPoints":)" + list + "}",
       {},
       true,
       {"upload teeth success!", "post key point success!"}},
      {"uploaded, empty list",
       R"({"uploadTeeth":true,"keyPoints":[]})",
       {SC_AI_REQUEST_KEY_POINTS},
       false,
       {"upload teeth success!"}},
      {"uploaded, no list", R"({"uploadTeeth":true})", {SC_AI_REQUEST_KEY_POINTS}, false, {"upload teeth success!"}},
  };
  for (const auto& row : rows) {
    // A block keeps its document and points between loads, so each row needs a new case or the row
    // before would influence its decision.
    KeyPointCase fresh;
    if (!row.file.empty()) WriteFile(fresh.Path("record/AiDataInfo.json"), row.file);
    // Started after the case is built, so that only lines written by the load are compared.
    DebugCapture debug;
    fresh.block->LoadDataInfoFromFile();
    EXPECT_EQ(fresh.messages.contents, row.messages) << row.what;
    EXPECT_EQ(fresh.block->GetKeyPoints().count(8), row.applied ? 1u : 0u) << row.what;
    EXPECT_EQ(debug.lines, row.debug) << row.what;
    EXPECT_TRUE(std::filesystem::is_directory(fresh.Path("record"))) << row.what;
  }
  // A record that does not parse: decided from what the document held.
  WriteFile(c.Path("record/AiDataInfo.json"), R"({"uploadTeeth":true})");
  c.block->LoadDataInfoFromFile();
  WriteFile(c.Path("record/AiDataInfo.json"), R"({"uploadTeeth":tru)");
  c.block->LoadDataInfoFromFile();
  // The second request comes from the document kept from the first load; had the broken text
  // cleared it, an upload would have been asked for instead.
  EXPECT_EQ(c.messages.contents, (std::vector<int>{SC_AI_REQUEST_KEY_POINTS, SC_AI_REQUEST_KEY_POINTS}));
  EXPECT_EQ(c.block->GetAiDataInfoText(), R"({"uploadTeeth":true})");
}

// Cut and random bytes for every file and reply leave the block and the
// files as they were.
TEST_F(KeyPointFilesTest, DamagedTextsChangeNothing) {
  std::filesystem::create_directories(c.Path("record"));
  const std::string good = R"({"code":0,"data":[{"toothId":"11","points":[[1,2,3,"Mesio"],[4,5,6,"Lip"]]}]})";
  c.block->ResponseKeyPointsFromAI(good);
  c.block->RequestKeyPoints();  // markers gone, points kept: a list would apply again
  const std::string record = c.DataInfo();
  const std::string document = c.block->GetAiDataInfoText();
  std::vector<std::string> damaged;
  for (std::size_t cut : {std::size_t(1), good.size() / 3, good.size() / 2, good.size() - 1})
    damaged.push_back(good.substr(0, cut));
  // A fixed seed gives the same noise in every run, so a failure can be repeated. The unsigned
  // arithmetic may wrap, and the lengths run from 40 to 173 bytes.
  unsigned seed = 7;
  for (int i = 0; i < 20; ++i) {
    std::string noise(40 + i * 7, '\0');
    for (char& ch : noise) ch = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    damaged.push_back(noise);
  }
  for (const std::string& text : damaged) {
    c.block->ResponseKeyPointsFromAI(text);
    c.block->ResponseDentalArchFromAI(text);
    for (const char* file : {"AI_data/FeaturePoints.json", "record/case_2600_test1.json"})
      WriteFile(c.Path(file), text);
    c.block->ReadKeyPointsFromFile();
    c.block->LoadDataInfoFromVostrand();
    WriteFile(c.Path("record/AiDataInfo.json"), text);
    // Decided from the document it held: its key points again, no upload.
    c.block->LoadDataInfoFromFile();
    // The good record is put back at once, so that each round starts from the same files.
    WriteFile(c.Path("record/AiDataInfo.json"), record);
    EXPECT_EQ(c.block->GetKeyPointActors().at(8).size(), 2u);
    // Markers on the teeth would make the block ignore any list, and the next damaged text would
    // then pass without being tested; they are dropped in each round.
    c.block->RequestKeyPoints();
    EXPECT_TRUE(c.block->GetKeyPointActors().empty());
    EXPECT_TRUE(c.block->GetReferenceKeyPointActors().empty());
    EXPECT_EQ(c.block->GetKeyPoints().at(8).size(), 2u);
    EXPECT_EQ(c.block->GetKeyPoints().size(), 1u);
    EXPECT_EQ(c.block->GetAiDataInfoText(), document);
    EXPECT_EQ(c.DataInfo(), record);
  }
}

}  // namespace
