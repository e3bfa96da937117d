// The teeth package for the AI service and the record of its upload.
#include <JlCompress.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkTriangleFilter.h>

#include "KeyPointCase.h"
#include "ai/KeyPointFiles.h"
#include "core/CoordinateSystem.h"
#include "core/ToothObject.h"

using namespace molvra::test;
namespace fs = std::filesystem;

namespace {

// With the upper jaw switched off, the tests below expect twelve teeth in the archive, FDI 36 to
// 31 and 41 to 46.
SyntheticCaseOptions LowerOnly() {
  SyntheticCaseOptions options;
  options.upper = false;
  return options;
}

// The files of the archive (QuaZip also lists the folder itself).
std::vector<std::string> Entries(const std::string& zip) {
  QStringList entries = JlCompress::getFileList(QString::fromStdString(zip));
  // Sorting takes the order inside the archive out of the comparison; the expected lists are
  // sorted as well.
  entries.sort();
  std::vector<std::string> files;
  for (const QString& entry : entries)
    if (!entry.endsWith('/')) files.push_back(entry.toStdString());
  return files;
}

// Builds a package for the lower jaw and checks the upload message, the archive's entries, the
// text of teethInfo.json and the size of each STL. ToothID 24 is FDI 31, the sixth tooth in the
// order below, and its frame is overwritten so that known numbers can be looked for in the JSON.
TEST(TeethPackageTest, ALowerJawIsPackedInArchOrderWithHalfItsTriangles) {
  KeyPointCase c(LowerOnly());
  ToothObject* tooth = c.Mouth()->GetToothObject(24);
  CoordinateSystem* frame = tooth->GetCoordinateSystem();
  const CVector3d axis1 = frame->GetAxis1(), axis3 = frame->GetAxis3();
  // The second axis is not of unit length (0.36 + 0.64 + 0.0625 = 1.0625 squared), and the JSON is
  // expected to hold exactly these numbers negated, so normalising anywhere on the way would fail
  // the test.
  frame->SetFrame(CVector3d(12, -1.5, 0.25), axis1, CVector3d(0.6, 0.8, 0.25), axis3);

  c.block->UpLoadTeethToAiServer();
  // This has to stop the test on failure, since the next lines index uploads[0].
  ASSERT_EQ(c.messages.uploads.size(), 1u);
  const std::string zip = c.Path("AI_data/case_2600.zip");
  EXPECT_EQ(c.messages.uploads[0].caseId, "case_2600");
  EXPECT_EQ(c.messages.uploads[0].zipPath, zip);

  const std::vector<int> order = {36, 35, 34, 33, 32, 31, 41, 42, 43, 44, 45, 46};  // ToothID 19..30
  // Entry names begin with the inner case_2600 folder. On disk that folder lies inside a package
  // folder of the same name, which is why the paths below contain case_2600 twice.
  std::vector<std::string> expected = {"case_2600/teethInfo.json"};
  for (int fdi : order) expected.push_back("case_2600/tooth_" + std::to_string(fdi) + ".stl");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(zip), expected);

  const std::string info = ReadBytes(c.Path("AI_data/case_2600/case_2600/teethInfo.json"));
  std::vector<std::size_t> at;
  // The offset of each tooth's object in the text stands for its place in the list, so rising
  // offsets prove arch order.
  for (int fdi : order) at.push_back(info.find("{\"toothId\":\"" + std::to_string(fdi) + "\""));
  for (std::size_t i = 0; i < at.size(); ++i) {
    // npos is the largest size_t, so a missing tooth would pass the comparison with its
    // predecessor; it has to be ruled out first.
    ASSERT_NE(at[i], std::string::npos) << order[i];
    if (i) EXPECT_LT(at[i - 1], at[i]) << order[i];
  }
  // rfind with position 0 can match only at the start, so this is a starts-with test.
  EXPECT_EQ(info.rfind("{\"TeethCoor\":[", 0), 0u);
  // Axes 1 and 3 come from the synthetic case, so their digits are formatted at run time, while
  // the origin and axis 2 can be spelled out.
  const auto number = [](double v) { return keypoints::WriteCompact(rapidjson::Value(v)); };
  const std::string tooth31 = "{\"toothId\":\"31\",\"occ\":[12.0,-1.5,0.25],\"md\":[" + number(axis1[0]) + "," +
                              number(axis1[1]) + "," + number(axis1[2]) + "],\"fl\":[-0.6,-0.8,-0.25],\"ie\":[" +
                              number(-axis3[0]) + "," + number(-axis3[1]) + "," + number(-axis3[2]) + "]}";
  // On failure the message shows the text from tooth 31 on, as at[5] is its offset.
  EXPECT_NE(info.find(tooth31), std::string::npos) << info.substr(at[5], 200);
  EXPECT_EQ(info.find_first_of(" \n"), std::string::npos);

  for (int fdi : order) {
    vtkNew<vtkSTLReader> reader;
    const std::string stl = c.Path("AI_data/case_2600/case_2600/tooth_" + std::to_string(fdi) + ".stl");
    reader->SetFileName(stl.c_str());
    reader->Update();
    vtkNew<vtkTriangleFilter> triangles;
    // An STL file holds triangles only, while the tooth mesh may have larger polygons; splitting
    // those first makes the two cell counts comparable.
    triangles->SetInputData(c.Mouth()->GetToothObject(FDIToToothID(fdi))->GetToothPolyData());
    triangles->Update();
    const double ratio = double(reader->GetOutput()->GetNumberOfCells()) / triangles->GetOutput()->GetNumberOfCells();
    // The tolerance is 0.01, so a ratio from 0.49 to 0.51 passes.
    EXPECT_NEAR(ratio, 0.5, 0.02 * 0.5) << fdi;
  }
}

// With neither jaw there is nothing to pack: the save returns an empty path, and the upload must
// neither send a message nor leave an archive.
TEST(TeethPackageTest, ACaseWithoutTeethSendsNothing) {
  SyntheticCaseOptions options;
  options.upper = options.lower = false;
  KeyPointCase c(options);
  EXPECT_EQ(c.block->SaveTeethInfoForAIAlign(), "");
  c.block->UpLoadTeethToAiServer();
  EXPECT_TRUE(c.messages.contents.empty());
  EXPECT_FALSE(fs::exists(c.Path("AI_data/case_2600.zip")));
}

// Runs both outcomes on one case. Success has to record true and ask for the key points, failure
// has to record false and ask for nothing; both clear away the package.
TEST(TeethPackageTest, TheOutcomeRemovesOnlyWhatThePackageWrote) {
  KeyPointCase c(LowerOnly());
  fs::create_directories(c.Path("record"));
  WriteFile(c.Path("AI_data/images/tooth_31.png"), "picture");
  WriteFile(c.Path("AI_data/FeaturePoints.json"), "{}");
  ASSERT_FALSE(c.block->SaveTeethInfoForAIAlign().empty());
  // Written after the save, so the package folder holds a foreign file when the outcome arrives
  // and cannot be removed whole.
  WriteFile(c.Path("AI_data/case_2600/notes/keep.txt"), "someone else's");
  c.block->FinshUploadTeethToAI(true);

  EXPECT_FALSE(fs::exists(c.Path("AI_data/case_2600.zip")));
  EXPECT_FALSE(fs::exists(c.Path("AI_data/case_2600/case_2600")));
  for (const char* kept :
       {"AI_data/images/tooth_31.png", "AI_data/FeaturePoints.json", "AI_data/case_2600/notes/keep.txt"})
    EXPECT_TRUE(fs::exists(c.Path(kept))) << kept;
  EXPECT_EQ(c.DataInfo(), R"({"uploadTeeth":true})");
  EXPECT_EQ(c.messages.contents, std::vector<int>{SC_AI_REQUEST_KEY_POINTS});

  // Without a foreign file the package folder goes too.
  fs::remove_all(c.Path("AI_data/case_2600/notes"));
  // The first outcome deleted the package, so the failure case needs a new one.
  ASSERT_FALSE(c.block->SaveTeethInfoForAIAlign().empty());
  c.block->FinshUploadTeethToAI(false);
  EXPECT_FALSE(fs::exists(c.Path("AI_data/case_2600")));
  EXPECT_TRUE(fs::exists(c.Path("AI_data/images/tooth_31.png")));
  EXPECT_EQ(c.DataInfo(), R"({"uploadTeeth":false})");
  // Still the single request from the successful outcome; the failed one added none.
  EXPECT_EQ(c.messages.contents, std::vector<int>{SC_AI_REQUEST_KEY_POINTS});
}

// An earlier run's files (the process restarted before the outcome, a tooth
// the case has since lost) and files of others in the package folder go into
// no archive; the earlier run's package files are gone from the folder.
TEST(TeethPackageTest, EachArchiveHoldsOnlyWhatItsRunWrote) {
  KeyPointCase c(LowerOnly());
  // Teeth 11 and 48 are not among the twelve packed here, so only a leftover could bring them into
  // the archive; teethInfo.json is a name that this run writes again.
  for (const char* stale : {"AI_data/case_2600/case_2600/tooth_11.stl", "AI_data/case_2600/case_2600/tooth_48.stl",
                            "AI_data/case_2600/case_2600/teethInfo.json"})
    WriteFile(c.Path(stale), "an earlier run");
  WriteFile(c.Path("AI_data/case_2600/notes/keep.txt"), "someone else's");
  // This file lies in the very folder that gets packed, so it must survive on disk and still stay
  // out of the archive.
  WriteFile(c.Path("AI_data/case_2600/case_2600/readme.txt"), "someone else's");

  std::vector<std::string> expected = {"case_2600/teethInfo.json"};
  for (int fdi : {36, 35, 34, 33, 32, 31, 41, 42, 43, 44, 45, 46})
    expected.push_back("case_2600/tooth_" + std::to_string(fdi) + ".stl");
  std::sort(expected.begin(), expected.end());
  const std::string zip = c.block->SaveTeethInfoForAIAlign();
  ASSERT_EQ(zip, c.Path("AI_data/case_2600.zip"));
  EXPECT_EQ(Entries(zip), expected);
  EXPECT_FALSE(fs::exists(c.Path("AI_data/case_2600/case_2600/tooth_11.stl")));
  // The name is the same in both runs, so the content is compared to show that the file was
  // rewritten.
  EXPECT_NE(ReadBytes(c.Path("AI_data/case_2600/case_2600/teethInfo.json")), "an earlier run");
  EXPECT_TRUE(fs::exists(c.Path("AI_data/case_2600/notes/keep.txt")));
  EXPECT_TRUE(fs::exists(c.Path("AI_data/case_2600/case_2600/readme.txt")));
}

// The case id becomes part of file paths: joined to AI_data, ".." would mean the parent folder, an
// empty id AI_data itself, and "a/b" a nested folder. Neither the upload nor the outcome may act
// on such an id.
TEST(TeethPackageTest, CaseIdsOutsideTheRuleBuildNoPathAndDeleteNothing) {
  for (const char* id : {"..", "", "a/b", "../case_2600"}) {
    KeyPointCase c(LowerOnly());
    fs::create_directories(c.Path("record"));
    WriteFile(c.Path("AI_data/images/tooth_31.png"), "picture");
    WriteFile(c.Path("AI_data.zip"), "zip");
    WriteFile(c.Path("AI_data/case_2600/case_2600/tooth_31.stl"), "stl");
    // The id is replaced only after the case is built and its files are written, so the setup
    // itself runs under the usual id.
    c.scene.data.SetCaseId(id);
    c.block->UpLoadTeethToAiServer();
    EXPECT_TRUE(c.messages.contents.empty()) << id;
    // Called although nothing was uploaded, to show that the cleanup checks the id for itself.
    c.block->FinshUploadTeethToAI(false);
    for (const char* kept : {"AI_data/images/tooth_31.png", "AI_data.zip", "AI_data/case_2600/case_2600/tooth_31.stl"})
      EXPECT_TRUE(fs::exists(c.Path(kept))) << id << " " << kept;
  }
}

}  // namespace
