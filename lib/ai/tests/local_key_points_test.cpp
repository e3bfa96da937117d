// Key points without the AI service: the predictor's contract on generated
// pictures, the conversion on crowns of known shape, and the block's whole
// local run on the synthetic case.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <rapidjson/document.h>
#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCellLocator.h>
#include <vtkCellPicker.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkMatrix4x4.h>
#include <vtkSphereSource.h>
#include <vtkCubeSource.h>
#include <vtkImageData.h>
#include <vtkJPEGWriter.h>
#include <vtkUnsignedCharArray.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTriangleFilter.h>

#include "KeyPointCase.h"
#include "FrozenKeyPointGraph.h"
#include "OnnxWriter.h"
#include "ai/KeyPointPredictor.h"
#include "ai/KeyPointType.h"
#include "ai/LocalKeyPoints.h"
#include "core/CoordinateSystem.h"
#include "korvel/CTransformAssistant.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/TestOutput.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "prepare/SeedObject.h"

using namespace molvra::test;
namespace fs = std::filesystem;

namespace {

// The process's scratch folder, removed when the process ends: the
// generated models are several megabytes each.
std::string Scratch(const std::string& name) {
  struct Folder {
    fs::path path = fs::temp_directory_path() / ("molvra-localkp-" + std::to_string(::getpid()));
    ~Folder() {
      std::error_code error;
      fs::remove_all(path, error);
    }
  };
  static const Folder folder;
  fs::create_directories(folder.path);
  return (folder.path / name).string();
}

// A blue picture with a white crown-like disc, as the picture pass makes them.
std::string CrownPicture(const std::string& name) {
  cv::Mat image(224, 224, CV_8UC3, cv::Scalar(255, 0, 0));
  cv::ellipse(image, cv::Point(112, 112), cv::Size(50, 35), 0, 0, 360, cv::Scalar(230, 230, 230), cv::FILLED);
  const std::string path = Scratch(name);
  cv::imwrite(path, image);
  return path;
}

vtkSmartPointer<vtkPolyData> Sphere(double radius) {
  vtkNew<vtkSphereSource> sphere;
  sphere->SetRadius(radius);
  sphere->SetThetaResolution(48);
  sphere->SetPhiResolution(48);
  sphere->Update();
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->DeepCopy(sphere->GetOutput());
  return mesh;
}

localkp::FrameCrown Crown(int fdi, vtkSmartPointer<vtkPolyData> mesh) {
  localkp::FrameCrown crown;
  crown.toothId = FDIToToothID(fdi);
  crown.fdi = fdi;
  crown.crown = mesh;
  crown.toMesh = vtkSmartPointer<vtkTransform>::New();
  return crown;
}

// Eight entries at the given pixels; a missing pair means a pixel off the crown.
void Entries(rapidjson::Document& data, const std::vector<std::pair<double, double>>& pixels) {
  data.SetArray();
  for (int k = 0; k < 8; ++k) {
    rapidjson::Value entry(rapidjson::kArrayType);
    const auto p = k < static_cast<int>(pixels.size()) ? pixels[k] : std::make_pair(0.0, 0.0);
    entry.PushBack(p.first, data.GetAllocator())
        .PushBack(p.second, data.GetAllocator())
        .PushBack(k, data.GetAllocator());
    data.PushBack(entry, data.GetAllocator());
  }
}

double PixelOf(double frame) { return frame / localkp::kPixelSize + localkp::kPictureCentre; }

// Runs the block's hand-overs, as the event loop would, until the condition
// holds; generous, the machine may be loaded.
bool WaitForHandOver(KeyPointCase& c, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    c.block->RunHandOvers();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace

TEST(KeyPointPredictorTest, TheNameRuleChoosesTheModelOnTheWholePath) {
  const struct {
    const char* path;
    int model;
  } rows[] = {
      {"/w/AI_data/images/c_13.jpg", 2},  {"/w/AI_data/images/c_43.jpg", 2},  {"/w/AI_data/images/c_23.jpg", 3},
      {"/w/AI_data/images/c_33.jpg", 3},  {"/w/AI_data/images/c_11.jpg", 0},  {"/w/AI_data/images/c_47.jpg", 9},
      {"/w/AI_data/images/c_26.jpg", 8},  {"/w/AI_data/images/c_35.jpg", 7},  {"/w/16.jpg/c_11.jpg", 8},
      {"/w/AI_data/images/c_19.jpg", -1}, {"/w/AI_data/images/c_13.png", -1},
  };
  for (const auto& row : rows) EXPECT_EQ(KeyPointPredictor::ModelIndexOfPath(row.path), row.model) << row.path;
  EXPECT_STREQ(KeyPointPredictor::ModelFolder(2), "model_left3");
  EXPECT_STREQ(KeyPointPredictor::InputOperation(9), "serving_default_input_32");
}

TEST(KeyPointPredictorTest, EveryMatchedPictureGivesEightEntriesInListOrder) {
  KeyPointPredictor predictor(Scratch("no-models") + "/");
  for (int i = 0; i < KeyPointPredictor::kModelCount; ++i) EXPECT_EQ(predictor.Backend(i), "heuristic");
  std::vector<std::string> pictures = {CrownPicture("c_11.jpg"), CrownPicture("c_26.jpg"), Scratch("c_99.jpg"),
                                       CrownPicture("c_44.jpg")};
  const Json::Value result = predictor.Predict(pictures);
  EXPECT_TRUE(pictures.empty());
  EXPECT_TRUE(result["code"].asBool());
  ASSERT_EQ(result["data"].size(), 24u);
  for (Json::ArrayIndex i = 0; i < 24; ++i) {
    const Json::Value& entry = result["data"][i];
    EXPECT_EQ(entry[2].asInt(), static_cast<int>(i % 8));
    ASSERT_TRUE(entry[0].isDouble() && entry[1].isDouble());
    EXPECT_GE(entry[0].asDouble(), 60.0);  // on the disc, 62..162 by 77..147
    EXPECT_LE(entry[0].asDouble(), 164.0);
    EXPECT_GE(entry[1].asDouble(), 75.0);
    EXPECT_LE(entry[1].asDouble(), 149.0);
  }
  // Each slot lies inside the disc, about two thirds of the way from its
  // centre (112, 112) to its edge in the slot's direction.
  // FDI 11: slot 0 towards the largest x, slot 3 (lip) towards the lowest row.
  EXPECT_NEAR(result["data"][0][0].asDouble(), 112.0 + 0.65 * 50.0, 3.0);
  EXPECT_NEAR(result["data"][0][1].asDouble(), 112.0, 3.0);
  EXPECT_NEAR(result["data"][3][1].asDouble(), 112.0 + 0.65 * 35.0, 3.0);
  // FDI 44 (lower jaw): slot 0 towards the smallest x.
  EXPECT_NEAR(result["data"][16][0].asDouble(), 112.0 - 0.65 * 50.0, 3.0);

  std::vector<std::string> none = {Scratch("c_99.jpg")};
  const Json::Value empty = predictor.Predict(none);
  EXPECT_TRUE(empty["code"].asBool());
  EXPECT_FALSE(empty.isMember("data"));
}

TEST(KeyPointPredictorTest, AnUnreadablePictureGivesEightNullEntries) {
  KeyPointPredictor predictor(Scratch("no-models") + "/");
  cv::imwrite(Scratch("small_12.jpg"), cv::Mat(100, 100, CV_8UC3, cv::Scalar(255, 0, 0)));
  for (const std::string& path : {Scratch("missing_12.jpg"), Scratch("small_12.jpg")}) {
    std::vector<std::string> pictures = {path};
    const Json::Value result = predictor.Predict(pictures);
    ASSERT_EQ(result["data"].size(), 8u) << path;
    for (const Json::Value& entry : result["data"]) EXPECT_TRUE(entry[0].isNull() && entry[1].isNull()) << path;
  }
}

TEST(KeyPointPredictorTest, ReadPictureGivesRgbFloatsTopRowFirst) {
  cv::Mat image(224, 224, CV_8UC3, cv::Scalar(0, 0, 0));
  image.at<cv::Vec3b>(0, 0) = cv::Vec3b(30, 20, 10);  // BGR
  image.at<cv::Vec3b>(0, 223) = cv::Vec3b(60, 50, 40);
  image.at<cv::Vec3b>(223, 0) = cv::Vec3b(90, 80, 70);
  const std::string path = Scratch("corners.png");
  cv::imwrite(path, image);
  std::vector<float> buffer(5, 7.f);
  ASSERT_TRUE(KeyPointPredictor::ReadPicture(path, buffer));
  ASSERT_EQ(buffer.size(), 224u * 224u * 3u);
  EXPECT_EQ((std::vector<float>(buffer.begin(), buffer.begin() + 3)), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ((std::vector<float>(buffer.begin() + 223 * 3, buffer.begin() + 224 * 3)), (std::vector<float>{40, 50, 60}));
  EXPECT_EQ(buffer[223 * 224 * 3], 70.f);
}

// The pixels the model gets, as OpenCV's reader gave them: blue, green, red
// turned to red, green, blue, top row first, grey given to all three.
std::vector<float> OpenCvPixels(const std::string& path) {
  const cv::Mat image = cv::imread(path, cv::IMREAD_COLOR);
  std::vector<float> buffer;
  for (int row = 0; row < image.rows; ++row)
    for (int column = 0; column < image.cols; ++column) {
      const cv::Vec3b pixel = image.at<cv::Vec3b>(row, column);
      buffer.insert(buffer.end(), {float(pixel[2]), float(pixel[1]), float(pixel[0])});
    }
  return buffer;
}

// Colour noise over a gradient: every block of the JPEG and the colour
// upsampling between them count.
cv::Mat NoisyPicture(int type) {
  cv::Mat image(224, 224, type);
  cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
  cv::Mat gradient(224, 224, type);
  for (int row = 0; row < 224; ++row) gradient.row(row).setTo(cv::Scalar(row, 224 - row, row / 2));
  cv::addWeighted(image, 0.4, gradient, 0.6, 0.0, image);
  return image;
}

// The picture pass's own writer: VTK's JPEG writer (progressive) of an RGB capture.
std::string VtkJpeg(const std::string& name, const cv::Mat& bgr) {
  vtkNew<vtkImageData> capture;
  capture->SetDimensions(bgr.cols, bgr.rows, 1);
  capture->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  auto* out = static_cast<unsigned char*>(capture->GetScalarPointer());
  for (int row = bgr.rows - 1; row >= 0; --row)
    for (int column = 0; column < bgr.cols; ++column, out += 3) {
      const cv::Vec3b pixel = bgr.at<cv::Vec3b>(row, column);
      out[0] = pixel[2], out[1] = pixel[1], out[2] = pixel[0];
    }
  vtkNew<vtkJPEGWriter> writer;
  writer->SetInputData(capture);
  writer->WriteToMemoryOn();
  writer->Write();
  vtkUnsignedCharArray* bytes = writer->GetResult();
  const std::string path = Scratch(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->GetPointer(0)), bytes->GetNumberOfTuples());
  return path;
}

TEST(KeyPointPredictorTest, ReadPictureGivesTheSamePixelsAsOpenCvDid) {
  const std::string cvColour = Scratch("noise_colour_11.jpg"), cvGrey = Scratch("noise_grey_11.jpg");
  ASSERT_TRUE(cv::imwrite(cvColour, NoisyPicture(CV_8UC3)));
  ASSERT_TRUE(cv::imwrite(cvGrey, NoisyPicture(CV_8UC1)));
  const std::string cvLowQuality = Scratch("noise_low_11.jpg");
  ASSERT_TRUE(cv::imwrite(cvLowQuality, NoisyPicture(CV_8UC3), {cv::IMWRITE_JPEG_QUALITY, 30}));
  for (const std::string& path : {cvColour, cvGrey, cvLowQuality, VtkJpeg("noise_vtk_11.jpg", NoisyPicture(CV_8UC3))}) {
    std::vector<float> buffer;
    ASSERT_TRUE(KeyPointPredictor::ReadPicture(path, buffer)) << path;
    const std::vector<float> expected = OpenCvPixels(path);
    ASSERT_EQ(expected.size(), buffer.size()) << path;
    std::size_t differing = 0;
    for (std::size_t k = 0; k < buffer.size(); ++k) differing += buffer[k] != expected[k];
    EXPECT_EQ(differing, 0u) << path;
  }
}

TEST(KeyPointPredictorTest, ABrokenPictureIsRefusedWithAZeroBuffer) {
  const cv::Mat picture = NoisyPicture(CV_8UC3);
  std::vector<uchar> jpeg;
  ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg));
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {{"empty_11.jpg", ""},
              {"text_11.jpg", "not a picture at all"},
              {"header_11.jpg", std::string(jpeg.begin(), jpeg.begin() + 20)}};
  for (const auto& row : rows) {
    std::ofstream(Scratch(row.name), std::ios::binary) << row.bytes;
    std::vector<float> buffer(3, 7.f);
    EXPECT_FALSE(KeyPointPredictor::ReadPicture(Scratch(row.name), buffer)) << row.name;
    EXPECT_EQ(buffer, std::vector<float>(224 * 224 * 3, 0.f)) << row.name;
  }
}

TEST(KeyPointConversionTest, SlotsFollowTheQuadrantAndThePosition) {
  EXPECT_EQ(localkp::SlotType(11, 0), Mesio);
  EXPECT_EQ(localkp::SlotType(21, 0), Distant);
  EXPECT_EQ(localkp::SlotType(11, 3), 0);
  EXPECT_EQ(localkp::SlotType(14, 3), Lip);
  EXPECT_EQ(localkp::SlotType(36, 4), DistantTongue);
  const struct {
    int fdi;
    int count;
  } rows[] = {{11, 2}, {13, 2}, {24, 4}, {45, 4}, {16, 6}, {38, 6}};
  for (const auto& row : rows) {
    int used = 0;
    for (int j = 0; j < 8; ++j) used += localkp::SlotType(row.fdi, j) != 0;
    EXPECT_EQ(used, row.count) << row.fdi;
  }
}

TEST(KeyPointConversionTest, APickAtTheCentreHitsTheTopOfTheCrown) {
  CVector3d hit;
  ASSERT_TRUE(localkp::CastAtPixel(Sphere(3.0), 112.0, 112.0, hit));
  EXPECT_NEAR(hit[2], 3.0, 0.02);
  EXPECT_NEAR(hit[0], 0.0, 1e-9);
  EXPECT_FALSE(localkp::CastAtPixel(Sphere(3.0), 10.0, 10.0, hit));

  // A hemispherical crown, dome up, picked at the centre and off it: the hit
  // lies on its top surface.
  vtkNew<vtkSphereSource> dome;
  dome->SetRadius(3.0);
  dome->SetThetaResolution(48);
  dome->SetPhiResolution(24);
  dome->SetEndPhi(90);
  dome->Update();
  vtkNew<vtkCellLocator> surface;
  surface->SetDataSet(dome->GetOutput());
  surface->BuildLocator();
  for (const auto& [x, y] : {std::pair{112.0, 112.0}, std::pair{PixelOf(1.3), PixelOf(-0.7)}}) {
    ASSERT_TRUE(localkp::CastAtPixel(dome->GetOutput(), x, y, hit)) << x << ", " << y;
    double at[3] = {hit[0], hit[1], hit[2]}, closest[3], distance2 = 0;
    vtkIdType cell;
    int subId;
    surface->FindClosestPoint(at, closest, cell, subId, distance2);
    EXPECT_LT(std::sqrt(distance2), 1e-3) << x << ", " << y;
    EXPECT_GT(hit[2], 2.0) << x << ", " << y;
  }
}

TEST(KeyPointConversionTest, AMissedLipPickFallsBackToTheNearestVertex) {
  auto mesh = Sphere(3.0);
  rapidjson::Document data;
  Entries(data, {{PixelOf(2.0), 112}, {PixelOf(-2.0), 112}, {112, 112}, {1, 1}});
  const auto points = localkp::ConvertEntries(data, {Crown(14, mesh)});
  const auto& tooth = points.at(FDIToToothID(14));
  ASSERT_EQ(tooth.size(), 4u);
  // The vertex nearest (0, ymax, zmax) of a sphere of radius 3 lies on it, between +y and +z.
  const CVector3d lip = tooth.at(Lip);
  EXPECT_NEAR(lip.Length(), 3.0, 1e-6);
  EXPECT_GT(lip[1], 1.5);
  EXPECT_GT(lip[2], 1.5);
}

TEST(KeyPointConversionTest, MesioAndDistantAreOrderedAndCaninesSpread) {
  // A quadrant-1 molar whose Distant came out at the larger x: swapped.
  rapidjson::Document data;
  Entries(data, {{PixelOf(-2.0), 112}, {PixelOf(2.0), 112}});
  const auto molar = localkp::ConvertEntries(data, {Crown(16, Sphere(3.0))});
  EXPECT_GT(molar.at(FDIToToothID(16)).at(Mesio)[0], molar.at(FDIToToothID(16)).at(Distant)[0]);

  // Canines 8 wide, Mesio and Distant 0.3 apart: h = 3.05, away from each other along the mesial direction.
  vtkNew<vtkCubeSource> cube;
  cube->SetXLength(8);
  cube->SetYLength(6);
  cube->SetZLength(4);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(cube->GetOutputPort());
  triangles->Update();
  auto box = vtkSmartPointer<vtkPolyData>::New();
  box->DeepCopy(triangles->GetOutput());
  for (int fdi : {13, 23}) {
    const double sign = fdi == 13 ? 1.0 : -1.0;  // mesial towards +x in quadrant 1, -x in quadrant 2
    // Slot 0 is Mesio in quadrant 1 and Distant in quadrant 2.
    const double m = sign * 0.15, d = -sign * 0.15;
    rapidjson::Document canine;
    if (fdi == 13)
      Entries(canine, {{PixelOf(m), 112}, {PixelOf(d), 112}});
    else
      Entries(canine, {{PixelOf(d), 112}, {PixelOf(m), 112}});
    const auto points = localkp::ConvertEntries(canine, {Crown(fdi, box)});
    const auto& tooth = points.at(FDIToToothID(fdi));
    // m + 3.05 and d - 3.05 along the mesial direction snap to the box's corners at x = ±4.
    EXPECT_NEAR(tooth.at(Mesio)[0], sign * 4.0, 1e-9) << fdi;
    EXPECT_NEAR(tooth.at(Distant)[0], -sign * 4.0, 1e-9) << fdi;
  }
}

TEST(KeyPointConversionTest, NullEntriesGiveNoPointsAndKeepTheNextToothInStep) {
  rapidjson::Document data;
  data.SetArray();
  for (int k = 0; k < 8; ++k) {
    rapidjson::Value entry(rapidjson::kArrayType);
    entry.PushBack(rapidjson::Value(), data.GetAllocator()).PushBack(rapidjson::Value(), data.GetAllocator());
    data.PushBack(entry, data.GetAllocator());
  }
  rapidjson::Document second;
  Entries(second, {{PixelOf(2.0), 112}, {PixelOf(-2.0), 112}});
  for (auto& entry : second.GetArray())
    data.PushBack(rapidjson::Value(entry, data.GetAllocator()), data.GetAllocator());
  const auto points = localkp::ConvertEntries(data, {Crown(11, Sphere(3.0)), Crown(12, Sphere(3.0))});
  EXPECT_EQ(points.count(FDIToToothID(11)), 0u);
  ASSERT_EQ(points.count(FDIToToothID(12)), 1u);
  EXPECT_EQ(points.at(FDIToToothID(12)).size(), 2u);
}

TEST(LocalKeyPointRunTest, OpeningPlacesPointsOnEveryCrownAndASecondOpeningMakesNoPictures) {
  KeyPointCase c;
  c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
  c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
  int pictures = 0;
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = c.Mouth()->GetToothObject(id);
    if (!tooth) continue;
    const std::string picture = c.Path("AI_data/images/case_2600_" + std::to_string(ToothIDToFDI(id)) + ".jpg");
    const cv::Mat image = cv::imread(picture, cv::IMREAD_COLOR);
    ASSERT_FALSE(image.empty()) << picture;
    EXPECT_EQ(image.rows, 224);
    EXPECT_EQ(image.cols, 224);
    ++pictures;
  }
  EXPECT_EQ(pictures, 24);
  const std::string stored = c.StoredKeyPoints();
  ASSERT_NE(stored, "<missing>");
  rapidjson::Document document;
  ASSERT_FALSE(document.Parse(stored.c_str()).HasParseError());
  ASSERT_TRUE(document.HasMember("keyPoints") && document["keyPoints"].IsArray());
  EXPECT_EQ(document["keyPoints"].Size(), 24u);
  for (ToothID id = 1; id <= 32; ++id) {
    ToothFeatureObject* features = c.Mouth()->GetToothFeatureObject(id);
    if (!c.Mouth()->GetToothObject(id) || !features) continue;
    const int n = ToothIDToFDI(id) % 10;
    const std::size_t expected = n <= 3 ? 2 : n <= 5 ? 4 : 6;
    EXPECT_EQ(features->GetKeyPoints().size(), expected) << ToothIDToFDI(id);
  }

  fs::remove_all(c.Path("AI_data/images"));
  c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
  c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
  EXPECT_FALSE(fs::exists(c.Path("AI_data/images/case_2600_11.jpg")));
}

TEST(LocalKeyPointRunTest, PredictedPointsAreCrownVerticesWithMesioAndDistantAcrossTheFrameOrigin) {
  KeyPointCase c;
  c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
  c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
  int teeth = 0;
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = c.Mouth()->GetToothObject(id);
    ToothFeatureObject* features = c.Mouth()->GetToothFeatureObject(id);
    if (!tooth || !features) continue;
    const auto& points = features->GetKeyPoints();
    ASSERT_TRUE(points.count(Mesio) && points.count(Distant)) << ToothIDToFDI(id);
    vtkPolyData* crown = tooth->GetCrownPolyData();
    for (const auto& [type, p] : points) {
      double nearest = 1e9;
      for (vtkIdType v = 0; v < crown->GetNumberOfPoints(); ++v) {
        double q[3];
        crown->GetPoint(v, q);
        nearest = std::min(nearest, (CVector3d(q[0], q[1], q[2]) - p).Length());
      }
      EXPECT_LT(nearest, 1e-6) << ToothIDToFDI(id) << " type " << type;
    }
    const CoordinateSystem* frame = tooth->GetCoordinateSystem();
    const CVector3d origin = frame->GetPoint(1), axis = frame->GetAxis1();
    const double m = (points.at(Mesio) - origin).Dot(axis), d = (points.at(Distant) - origin).Dot(axis);
    EXPECT_LT(m * d, 0.0) << ToothIDToFDI(id);
    ++teeth;
  }
  EXPECT_EQ(teeth, 24);
}

TEST(LocalKeyPointRunTest, StoredKeyPointsDecideWhetherPicturesAreMade) {
  const struct {
    const char* stored;
    bool pictures;
  } rows[] = {
      {R"({"keyPoints":[{"toothId":11,"points":[[1,2,3,"Mesio"]]}]})", false},
      {R"({"keyPoints":[]})", true},
      {R"({"uploadTeeth":true})", true},
      {"not json", true},
  };
  for (const auto& row : rows) {
    KeyPointCase c;
    WriteFile(c.Path("UserDataInfo/KeyPoints.dat"), row.stored);
    c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
    // The worker hands its result over; wait for it as the event loop would.
    for (int i = 0; i < 500 && c.block->GetKeyPoints().empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      c.block->RunHandOvers();
    }
    EXPECT_EQ(fs::exists(c.Path("AI_data/images/case_2600_11.jpg")), row.pictures) << row.stored;
    if (!row.pictures) {
      // The stored point is applied as it is, nothing predicted.
      ASSERT_EQ(c.block->GetKeyPoints().size(), 1u);
      EXPECT_EQ(c.block->GetKeyPoints().at(FDIToToothID(11)).at(Mesio), CVector3d(1, 2, 3));
    } else {
      EXPECT_EQ(c.block->GetKeyPoints().size(), 24u) << row.stored;
    }
    c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
  }
}

namespace {

// A model root whose up12 slot holds the given bytes under the file name; the
// other slots have no model file.
std::string ModelRoot(const std::string& name, const std::string& bytes, const std::string& file = "model.onnx") {
  const std::string root = Scratch(name) + "/";
  fs::create_directories(root + "model_up12");
  std::ofstream(root + "model_up12/" + file, std::ios::binary) << bytes;
  return root;
}

}  // namespace

TEST(KeyPointPredictorTest, GeneratedModelsRunThroughOpenCvWithOutputsFromTheirInput) {
  const struct {
    const char* name;
    std::string root;
  } models[] = {
      {"onnx", ModelRoot("onnx-ok", OnnxWriter::GemmModel(0.001f, 0.5f))},
      {"frozen graph", ModelRoot("pb-ok", FrozenKeyPointGraph(0.001f, 0.5f), "frozen_graph.pb")},
  };
  for (const auto& model : models) {
    KeyPointPredictor predictor(model.root);
    ASSERT_EQ(predictor.Backend(0), "opencv-dnn") << model.name << ": " << predictor.Status(0);
    EXPECT_EQ(predictor.Backend(1), "heuristic") << model.name;
    // Red 0 leaves the bias alone: every pair is (112, 112).
    const struct {
      unsigned char red;
      double pixel;
    } rows[] = {{0, 112.0}, {200, 0.7 * 224.0}};
    for (const auto& row : rows) {
      cv::Mat image(224, 224, CV_8UC3, cv::Scalar(255, 0, 0));
      image.at<cv::Vec3b>(0, 0) = cv::Vec3b(0, 0, row.red);
      const std::string path = Scratch("model_" + std::to_string(row.red) + "_11.jpg");
      cv::imwrite(path + ".png", image);
      fs::rename(path + ".png", path);  // lossless bytes under the picture's name
      std::vector<std::string> pictures = {path};
      const Json::Value result = predictor.Predict(pictures);
      ASSERT_EQ(result["data"].size(), 8u) << model.name;
      for (const Json::Value& entry : result["data"]) {
        EXPECT_NEAR(entry[0].asDouble(), row.pixel, 1e-3) << model.name << " red " << int(row.red);
        EXPECT_NEAR(entry[1].asDouble(), row.pixel, 1e-3) << model.name << " red " << int(row.red);
      }
    }
  }
}

TEST(KeyPointPredictorTest, ARefusedModelFileLeavesItsSlotUnloadedWithNullEntries) {
  const std::string good = OnnxWriter::GemmModel(0.001f, 0.5f);
  const struct {
    const char* name;
    std::string bytes;
    const char* file;
    const char* status;
  } rows[] = {
      {"empty", "", "model.onnx", "holds no graph"},
      {"truncated", good.substr(0, good.size() / 2), "model.onnx", "does not parse"},
      {"random", std::string("\x13\x97\xff\x00\x42\x08\x11\x90\xaa\x07", 10), "model.onnx", "does not parse"},
      {"file-reading-node", OnnxWriter::GemmModel(0.001f, 0.5f, {1, 224, 224, 3}, "ReadFile"), "model.onnx",
       "op not allowed: ReadFile"},
      {"wrong-input-shape", OnnxWriter::GemmModel(0.001f, 0.5f, {1, 3, 224, 224}), "model.onnx",
       "one input of the picture's shape"},
      {"frozen-file-reading-node", FrozenKeyPointGraph(0.001f, 0.5f, "ReadFile"), "frozen_graph.pb",
       "op \"ReadFile\" of node \"flat\" is not allowed"},
      {"frozen-six-outputs", FrozenKeyPointGraph(0.001f, 0.5f, "Reshape", 6), "frozen_graph.pb", "sixteen"},
      {"frozen-random", std::string("\x0a\xff\xff\xff\xff\x0f\x01", 7), "frozen_graph.pb", "not a GraphDef"},
  };
  for (const auto& row : rows) {
    KeyPointPredictor predictor(ModelRoot(std::string("refused-") + row.name, row.bytes, row.file));
    EXPECT_EQ(predictor.Backend(0), "") << row.name;
    EXPECT_NE(predictor.Status(0).find(row.status), std::string::npos) << row.name << ": " << predictor.Status(0);
    std::vector<std::string> pictures = {CrownPicture("refused_" + std::string(row.name) + "_12.jpg")};
    const Json::Value result = predictor.Predict(pictures);
    ASSERT_EQ(result["data"].size(), 8u) << row.name;
    for (const Json::Value& entry : result["data"]) EXPECT_TRUE(entry[0].isNull()) << row.name;
  }
}

TEST(KeyPointPredictorTest, AFolderWithoutAModelFileFallsBackToTheHeuristic) {
  // model_up12 holds a file of another name only: neither model file is there.
  KeyPointPredictor predictor(ModelRoot("fallback", OnnxWriter::GemmModel(0.001f, 0.5f), "saved_model.pb"));
  EXPECT_EQ(predictor.Backend(0), "heuristic");
  std::vector<std::string> pictures = {CrownPicture("fallback_12.jpg")};
  const Json::Value result = predictor.Predict(pictures);
  ASSERT_EQ(result["data"].size(), 8u);
  // The disc of CrownPicture spans x 62..162: slot 0 of FDI 12 lies towards
  // its mesial (right) edge, slot 1 towards its distal one.
  EXPECT_NEAR(result["data"][0][0].asDouble(), 112.0 + 0.65 * 50.0, 3.0);
  EXPECT_NEAR(result["data"][1][0].asDouble(), 112.0 - 0.65 * 50.0, 3.0);
}

namespace {

// A crown of radius 1 around the centre, as a seed holds it.
vtkSmartPointer<vtkPolyData> CrownAt(const CVector3d& centre) {
  auto mesh = Sphere(1.0);
  vtkNew<vtkTransform> move;
  move->Translate(centre[0], centre[1], centre[2]);
  vtkNew<vtkTransformPolyDataFilter> filter;
  filter->SetInputData(mesh);
  filter->SetTransform(move);
  filter->Update();
  mesh->DeepCopy(filter->GetOutput());
  return mesh;
}

// Opens the block on stored key points (so no pictures are made) and waits
// for the worker's hand-over.
void OpenOnStoredPoints(KeyPointCase& c, const std::string& stored) {
  WriteFile(c.Path("UserDataInfo/KeyPoints.dat"), stored);
  c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
  ASSERT_TRUE(WaitForHandOver(c, [&] { return !c.block->GetKeyPoints().empty(); }));
}

}  // namespace

TEST(ToothCoordinateTest, EverySeedGetsARightHandedFrameFromItsNeighboursOrItsMesioAndDistant) {
  const CVector3d unset(0, 0, 0);
  const double r = 1.0 / std::sqrt(2.0), s = 1.0 / std::sqrt(10.0);
  const struct {
    const char* name;
    std::vector<CVector3d> centres;  // seeds of FDI 13, 12, 11 in this order
    const char* stored;
    std::vector<CVector3d> axis1;  // expected; `unset` for a seed left alone
    std::vector<CVector3d> axis3;
    bool lastWithoutCrown = false;  // the last seed has no crown: the walk ends before it
  } rows[] = {
      {"neighbours; the last seed from the previous one",
       {{0, 0, 0}, {10, 0, 0}, {20, 0, 10}},
       R"({"keyPoints":[{"toothId":26,"points":[[0,0,0,"Mesio"]]}]})",
       {{1, 0, 0}, {r, 0, r}, {r, 0, r}},
       {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}}},
      // FDI 12 (tooth id 7): axis 1 from Distant to Mesio; the vertical from
      // the crown centre to their midpoint, turned towards the jaw's up.
      {"Mesio and Distant",
       {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}},
       R"({"keyPoints":[{"toothId":12,"points":[[12,3,1,"Mesio"],[8,3,1,"Distant"]]}]})",
       {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
       {{0, -1, 0}, {0, -3 * s, -s}, {0, -1, 0}}},
      {"the last seed without a crown",
       {{0, 0, 0}, {10, 0, 10}, {20, 0, 0}},
       R"({"keyPoints":[{"toothId":26,"points":[[0,0,0,"Mesio"]]}]})",
       {{r, 0, r}, {r, 0, r}, unset},
       {{0, -1, 0}, {0, -1, 0}, unset},
       true},
      {"one seed without key points",
       {{10, 0, 0}},
       R"({"keyPoints":[{"toothId":26,"points":[[0,0,0,"Mesio"]]}]})",
       {unset},
       {unset}},
      {"one seed with Mesio and Distant",
       {{10, 0, 0}},
       R"({"keyPoints":[{"toothId":13,"points":[[10,-2,4,"Mesio"],[10,-2,-4,"Distant"]]}]})",
       {{0, 0, 1}},
       {{0, -1, 0}}},
  };
  const int fdis[] = {13, 12, 11};
  for (const auto& row : rows) {
    KeyPointCase c;
    const int propsBeforeOpening = c.Props();
    OpenOnStoredPoints(c, row.stored);
    SeedObject* seeds = c.scene.data.GetSeedObject(kUpperArch);
    seeds->Clear();
    std::vector<CVector3d> framesBefore;
    for (std::size_t i = 0; i < row.centres.size(); ++i) {
      SeedInfo seed;
      seed.toothId = FDIToToothID(fdis[i]);
      if (!(row.lastWithoutCrown && i + 1 == row.centres.size())) seed.crown = CrownAt(row.centres[i]);
      seeds->AddSeed(seed);
      framesBefore.push_back(c.Mouth()->GetToothObject(seed.toothId)->GetCoordinateSystem()->GetAxis1());
    }
    const int props = c.Props();
    c.block->UpdateToothCoordinate(kUpperArch);
    int updated = 0;
    for (int i = 0; i < seeds->GetSeedCount(); ++i) {
      CVector3d a1, a2, a3;
      seeds->GetToothCoordinate(i, a1, a2, a3);
      const CoordinateSystem* frame = c.Mouth()->GetToothObject(seeds->GetSeed(i).toothId)->GetCoordinateSystem();
      if (row.axis1[i] == unset) {
        EXPECT_EQ(a1, unset) << row.name << " seed " << i;
        EXPECT_EQ(frame->GetAxis1(), framesBefore[i]) << row.name << " seed " << i;
        continue;
      }
      ++updated;
      EXPECT_LT((a1 - row.axis1[i]).Length(), 1e-9) << row.name << " seed " << i;
      EXPECT_LT((a3 - row.axis3[i]).Length(), 1e-9) << row.name << " seed " << i;
      EXPECT_NEAR(a1.CrossVector(a2).Dot(a3), 1.0, 1e-9) << row.name << " seed " << i;
      EXPECT_NEAR(a1.Dot(a2), 0.0, 1e-9) << row.name << " seed " << i;
      EXPECT_LT((frame->GetAxis1() - a1).Length(), 1e-9) << row.name << " seed " << i;
      EXPECT_LT((frame->GetPoint(1) - row.centres[i]).Length(), 1e-6) << row.name << " seed " << i;
    }
    // One line marker per updated seed, gone with the spheres when the block closes.
    EXPECT_EQ(c.Props(), props + updated) << row.name;
    c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
    EXPECT_EQ(c.Props(), propsBeforeOpening) << row.name;
  }
}

TEST(LocalKeyPointRunTest, OneJawAloneGivesFourteenPicturesHandedOverInToothOrder) {
  const struct {
    const char* name;
    bool upper;
    std::vector<int> order;  // the FDI numbers as the predictor must receive them
  } rows[] = {
      {"upper", true, {17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27}},
      {"lower", false, {37, 36, 35, 34, 33, 32, 31, 41, 42, 43, 44, 45, 46, 47}},
  };
  for (const auto& row : rows) {
    SyntheticCaseOptions options;
    // Given out of order: the order handed over is the block's own.
    for (auto fdi = row.order.rbegin(); fdi != row.order.rend(); ++fdi) options.teeth.push_back(FDIToToothID(*fdi));
    options.upper = row.upper;
    options.lower = !row.upper;
    KeyPointCase c(options);
    testing::internal::CaptureStdout();
    c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
    c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
    const std::string printed = testing::internal::GetCapturedStdout();

    std::vector<int> order;
    const std::string mark = "picture to the predictor: ";
    for (std::size_t at = printed.find(mark); at != std::string::npos; at = printed.find(mark, at + 1)) {
      const std::string line = printed.substr(at + mark.size(), printed.find('\n', at) - at - mark.size());
      ASSERT_GE(line.size(), 7u) << line;
      EXPECT_EQ(fs::path(line).parent_path(), fs::path(c.Path("AI_data/images"))) << line;
      order.push_back(std::stoi(line.substr(line.size() - 6, 2)));
    }
    EXPECT_EQ(order, row.order) << row.name;

    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(c.Path("AI_data/images"))) {
      const std::string name = entry.path().filename().string();
      ASSERT_EQ(name.rfind("case_2600_", 0), 0u) << name;
      const cv::Mat image = cv::imread(entry.path().string(), cv::IMREAD_UNCHANGED);
      ASSERT_EQ(image.rows, 224) << name;
      ASSERT_EQ(image.cols, 224) << name;
      ASSERT_EQ(image.channels(), 3) << name;
      // The crown lies wholly inside: the picture's edge is background blue,
      // and some of its inside is not.
      auto blue = [&](int r, int column) {
        const cv::Vec3b p = image.at<cv::Vec3b>(r, column);
        return p[0] > 200 && p[1] < 50 && p[2] < 50;
      };
      for (int i = 0; i < 224; ++i)
        for (const auto& [r, column] : {std::pair{0, i}, std::pair{223, i}, std::pair{i, 0}, std::pair{i, 223}})
          ASSERT_TRUE(blue(r, column)) << name << " at " << r << ", " << column;
      int crown = 0;
      for (int r = 0; r < 224; ++r)
        for (int column = 0; column < 224; ++column) crown += !blue(r, column);
      EXPECT_GT(crown, 500) << name;
      ++pictures;
    }
    EXPECT_EQ(pictures, 14) << row.name;
  }
}

TEST(LocalKeyPointRunTest, LipPointsLieFartherFromTheArchCentreThanTonguePoints) {
  KeyPointCase c;
  c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
  c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
  // Seen from the point midway between the first molars of each jaw.
  for (const auto& [left, right] : {std::pair{16, 26}, std::pair{46, 36}}) {
    const CVector3d centre = (c.Mouth()->GetToothObject(FDIToToothID(left))->GetCoordinateSystem()->GetPoint(1) +
                              c.Mouth()->GetToothObject(FDIToToothID(right))->GetCoordinateSystem()->GetPoint(1)) *
                             0.5;
    int checked = 0;
    for (ToothID id : GetToothIDsOfArch(GetArchTypeOfTooth(FDIToToothID(left)))) {
      ToothFeatureObject* features = c.Mouth()->GetToothFeatureObject(id);
      if (!c.Mouth()->GetToothObject(id) || !features) continue;
      const auto& points = features->GetKeyPoints();
      const int n = ToothIDToFDI(id) % 10;
      auto farther = [&](int outer, int inner) {
        ASSERT_TRUE(points.count(outer) && points.count(inner)) << ToothIDToFDI(id);
        EXPECT_GT((points.at(outer) - centre).Length(), (points.at(inner) - centre).Length())
            << ToothIDToFDI(id) << " types " << outer << ", " << inner;
        ++checked;
      };
      if (n == 4 || n == 5) farther(Lip, Tongue);
      if (n >= 6) {
        farther(MesioLip, MesioTongue);
        farther(DistantLip, DistantTongue);
      }
    }
    EXPECT_EQ(checked, 8) << left;  // two premolars and a molar each side
  }
}

TEST(LocalKeyPointRunTest, ClosingDuringTheRunJoinsTheWorkerAndLeavesAWholeFileAndNoSphere) {
  const struct {
    const char* name;
    std::function<void(KeyPointCase&)> leave;
  } rows[] = {
      {"close", [](KeyPointCase& c) { c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS); }},
      {"exit", [](KeyPointCase& c) { c.block->OnFBExit(); }},
  };
  for (const auto& row : rows) {
    KeyPointCase c;
    const int props = c.Props();
    c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
    row.leave(c);  // at once: the worker is still loading or running
    EXPECT_EQ(c.Props(), props) << row.name;
    EXPECT_TRUE(c.block->GetKeyPointActors().empty()) << row.name;
    rapidjson::Document stored;
    ASSERT_FALSE(stored.Parse(c.StoredKeyPoints().c_str()).HasParseError()) << row.name;
    ASSERT_TRUE(stored.HasMember("keyPoints") && stored["keyPoints"].IsArray()) << row.name;
    EXPECT_EQ(stored["keyPoints"].Size(), 24u) << row.name;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(c.Path("UserDataInfo")))
      files += entry.path().filename().string().find("KeyPoints") != std::string::npos;
    EXPECT_EQ(files, 1) << row.name;
    // Nothing is left to hand over.
    c.block->RunHandOvers();
    EXPECT_EQ(c.Props(), props) << row.name;
  }
}

// Case entry defers the opening's pictures and run until the case is drawn:
// nothing is made until the run is started, it is made once, and a close or
// exit before the start still makes and stores it, as a close right after an
// undeferred opening does.
TEST(LocalKeyPointRunTest, ADeferredRunWaitsForItsStartAndRunsOnceOrWhenTheBlockIsLeft) {
  const struct {
    const char* name;
    bool startFirst;
    std::function<void(KeyPointCase&)> leave;
  } rows[] = {
      {"started, then closed", true, [](KeyPointCase& c) { c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS); }},
      {"closed before the start", false, [](KeyPointCase& c) { c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS); }},
      {"exited before the start", false, [](KeyPointCase& c) { c.block->OnFBExit(); }},
  };
  for (const auto& row : rows) {
    KeyPointCase c;
    c.block->SetKeyPointRunDeferred(true);
    c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
    c.block->SetKeyPointRunDeferred(false);
    int draws = 0;
    vtkNew<vtkCallbackCommand> drawn;
    drawn->SetClientData(&draws);
    drawn->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
    ASSERT_NE(c.block->GetPictureRenderWindow(), nullptr) << row.name;
    c.block->GetPictureRenderWindow()->AddObserver(vtkCommand::EndEvent, drawn);
    EXPECT_TRUE(c.block->HasPendingKeyPointRun()) << row.name;
    EXPECT_FALSE(fs::exists(c.Path("AI_data/images/case_2600_11.jpg"))) << row.name;
    EXPECT_EQ(c.StoredKeyPoints(), "<missing>") << row.name;
    int pass = 0;
    if (row.startFirst) {
      c.block->StartPendingKeyPointRun();
      EXPECT_FALSE(c.block->HasPendingKeyPointRun()) << row.name;
      pass = draws;
      c.block->StartPendingKeyPointRun();  // nothing waits any more
    }
    row.leave(c);
    EXPECT_FALSE(c.block->HasPendingKeyPointRun()) << row.name;
    if (row.startFirst) EXPECT_EQ(draws, pass) << row.name;
    EXPECT_GE(draws, 24) << row.name;  // a draw (or more) per crown, once
    EXPECT_LT(draws, 2 * 24 + 1) << row.name;
    EXPECT_TRUE(fs::exists(c.Path("AI_data/images/case_2600_11.jpg"))) << row.name;
    rapidjson::Document stored;
    ASSERT_FALSE(stored.Parse(c.StoredKeyPoints().c_str()).HasParseError()) << row.name;
    ASSERT_TRUE(stored.HasMember("keyPoints") && stored["keyPoints"].IsArray()) << row.name;
    EXPECT_EQ(stored["keyPoints"].Size(), 24u) << row.name;
  }
}

namespace {

// A case crown in its plain tooth frame, as the worker casts on it.
vtkSmartPointer<vtkPolyData> PlainFrameCrown(ToothObject* tooth) {
  const CoordinateSystem* frame = tooth->GetCoordinateSystem();
  auto toFrame = CTransformAssistant::CreateWorldToLocalTrans(frame->GetPoint(1), frame->GetAxis1(), frame->GetAxis2());
  vtkNew<vtkTransformPolyDataFilter> filter;
  filter->SetInputData(tooth->GetCrownPolyData());
  filter->SetTransform(toFrame);
  filter->Update();
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->DeepCopy(filter->GetOutput());
  return mesh;
}

}  // namespace

TEST(KeyPointConversionTest, TheRayCastMeetsTheCrownWhereTheCellPickerOfThePictureWindowDoes) {
  KeyPointCase c;
  OpenOnStoredPoints(c, R"({"keyPoints":[{"toothId":26,"points":[[0,0,0,"Mesio"]]}]})");
  vtkRenderWindow* window = c.block->GetPictureRenderWindow();
  ASSERT_NE(window, nullptr);
  vtkRenderer* renderer = window->GetRenderers()->GetFirstRenderer();
  for (int fdi : {11, 14, 16}) {
    const auto crown = PlainFrameCrown(c.Mouth()->GetToothObject(FDIToToothID(fdi)));
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(crown);
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    renderer->AddActor(actor);
    window->Render();
    vtkNew<vtkCellPicker> picker;
    picker->PickFromListOn();
    picker->AddPickList(actor);
    // Twenty pixels over the middle of the crown's box in the picture, a
    // little off the crown's symmetry lines, where the picker's own exact
    // test on shared edges is not what is compared.
    double b[6];
    crown->GetBounds(b);
    int hits = 0;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 4; ++j) {
        const double x = PixelOf(b[0] + (b[1] - b[0]) * (0.213 + 0.6 * i / 4.0));
        const double y = PixelOf(b[2] + (b[3] - b[2]) * (0.207 + 0.6 * j / 3.0));
        CVector3d cast;
        const bool castHit = localkp::CastAtPixel(crown, x, y, cast);
        const bool pickHit = picker->Pick(x, y, 0, renderer) != 0;
        ASSERT_EQ(castHit, pickHit) << fdi << " at " << x << ", " << y;
        if (!castHit) continue;
        const CVector3d picked(picker->GetPickPosition());
        EXPECT_LT((cast - picked).Length(), 1e-3) << fdi << " at " << x << ", " << y;
        ++hits;
      }
    EXPECT_GE(hits, 12) << fdi;
    renderer->RemoveActor(actor);
  }
  c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
}

namespace {

// The crown's pixels of a picture: anything but the background blue.
int CrownPixels(const cv::Mat& image, cv::Rect& box) {
  int count = 0;
  int left = 224, right = -1, top = 224, bottom = -1;
  for (int row = 0; row < image.rows; ++row)
    for (int column = 0; column < image.cols; ++column) {
      const cv::Vec3b p = image.at<cv::Vec3b>(row, column);
      if (p[0] > 200 && p[1] < 50 && p[2] < 50) continue;
      ++count;
      left = std::min(left, column), right = std::max(right, column);
      top = std::min(top, row), bottom = std::max(bottom, row);
    }
  box = count ? cv::Rect(left, top, right - left + 1, bottom - top + 1) : cv::Rect();
  return count;
}

// Whether the pixel at the centre of a sphere is strongly coloured (teeth and
// background are grey); -1 when the centre lies outside the picture.
int SphereCentreColoured(KeyPointCase& c, const cv::Mat& shot, vtkActor* actor) {
  // The sphere's source is centred at the actor's origin.
  const double origin[4] = {0, 0, 0, 1};
  double world[4];
  actor->GetMatrix()->MultiplyPoint(origin, world);
  int x, y;
  c.scene.Display(CVector3d(world[0], world[1], world[2]), x, y);
  if (x < 0 || x >= shot.cols || y < 0 || y >= shot.rows) return -1;
  const cv::Vec3b rgb = shot.at<cv::Vec3b>(shot.rows - 1 - y, x);
  const int high = std::max({rgb[0], rgb[1], rgb[2]}), low = std::min({rgb[0], rgb[1], rgb[2]});
  return high - low > 60 ? 1 : 0;
}

}  // namespace

TEST(LocalKeyPointRunTest, ScreenshotsOfThreePicturesAndOfTheSpheresOnTheTeeth) {
  KeyPointCase c;
  c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
  ASSERT_TRUE(WaitForHandOver(c, [&] { return c.block->GetKeyPointActors().size() == 24; }));

  // An incisor, a premolar and a molar side by side, as the predictor sees them.
  cv::Mat strip(224, 3 * 224, CV_8UC3);
  int area[3];
  const int fdis[3] = {11, 14, 16};
  for (int k = 0; k < 3; ++k) {
    const cv::Mat picture = cv::imread(c.Path("AI_data/images/case_2600_" + std::to_string(fdis[k]) + ".jpg"));
    ASSERT_FALSE(picture.empty()) << fdis[k];
    picture.copyTo(strip(cv::Rect(224 * k, 0, 224, 224)));
    cv::Rect box;
    area[k] = CrownPixels(picture, box);
    // Wholly inside, and about centred on the frame origin.
    EXPECT_GT(box.x, 0) << fdis[k];
    EXPECT_GT(box.y, 0) << fdis[k];
    EXPECT_LT(box.br().x, 224) << fdis[k];
    EXPECT_LT(box.br().y, 224) << fdis[k];
    EXPECT_NEAR(box.x + box.width / 2.0, 112.0, 30.0) << fdis[k];
    EXPECT_NEAR(box.y + box.height / 2.0, 112.0, 30.0) << fdis[k];
  }
  // Crowns grow from the incisor to the molar.
  EXPECT_LT(area[0], area[2]);
  EXPECT_LT(area[1], area[2]);
  ASSERT_TRUE(cv::imwrite(OutputDir() + "/local_key_points_pictures.png", strip));

  // The predicted points shown, each jaw alone seen from its biting side:
  // strongly coloured pixels at the centres of its spheres (teeth and
  // background are grey).
  c.scene.data.SetVisbleArch(kBothArch);
  c.block->SetVisibleKeyPoints(true);
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    CVector3d centre(0, 0, 0);
    int teeth = 0;
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = c.Mouth()->GetToothObject(id)) {
        c.scene.Show(tooth);
        tooth->GetToothActor()->SetVisibility(GetArchTypeOfTooth(id) == jaw);
        if (GetArchTypeOfTooth(id) == jaw) centre = centre + tooth->GetCoordinateSystem()->GetPoint(1), ++teeth;
      }
    for (const auto& [id, markers] : c.block->GetKeyPointActors())
      for (const auto& [type, actor] : markers) actor->SetVisibility(GetArchTypeOfTooth(id) == jaw);
    centre = centre / teeth;
    vtkCamera* camera = c.scene.Renderer()->GetActiveCamera();
    camera->SetFocalPoint(centre[0], centre[1], centre[2]);
    camera->SetPosition(centre[0], centre[1], centre[2] + (jaw == kUpperArch ? -150 : 150));
    camera->SetViewUp(0, 1, 0);
    c.scene.Renderer()->ResetCamera();
    c.scene.Renderer()->ResetCameraClippingRange();
    const std::string png =
        c.scene.Screenshot(std::string("local_key_points_spheres_") + (jaw == kUpperArch ? "upper" : "lower"));
    const cv::Mat shot = cv::imread(png);
    ASSERT_FALSE(shot.empty());
    int spheres = 0, coloured = 0;
    for (const auto& [id, markers] : c.block->GetKeyPointActors()) {
      if (GetArchTypeOfTooth(id) != jaw) continue;
      for (const auto& [type, actor] : markers) {
        ++spheres;
        coloured += SphereCentreColoured(c, shot, actor) == 1;
      }
    }
    EXPECT_EQ(spheres, 40) << jaw;
    EXPECT_GE(coloured, 24) << jaw;  // a few sit under the rims of touching neighbours
  }
  c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
}

namespace {

// Heights along the tooth frame's third axis, which points to the biting end.
double FrameHeight(const CoordinateSystem* frame, const CVector3d& p) {
  return (p - frame->GetPoint(1)).Dot(frame->GetAxis1().CrossVector(frame->GetAxis2()).UnitVector());
}

// The point the alignment puts on the arch curve.
CVector3d ReferencePoint(int fdi, const std::map<int, CVector3d>& points) {
  const int n = fdi % 10;
  if (n <= 3) return (points.at(Mesio) + points.at(Distant)) * 0.5;
  return n <= 5 ? points.at(Lip) : points.at(DistantLip);
}

int MirrorTooth(int fdi) { return (fdi / 10 % 2 ? fdi / 10 + 1 : fdi / 10 - 1) * 10 + fdi % 10; }

}  // namespace

// The generated crowns are domes, widest at the gum line: there the outline
// seen from the biting end lies, and no key point may.
TEST(LocalKeyPointRunTest, EveryPointLiesOnTheBitingThirdOfItsCrownAtTheSameDepthOnBothSides) {
  KeyPointCase c;
  c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
  c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
  // Depth of each point below its crown's biting end, along the jaw's up axis
  // (the upper jaw bites towards -z).
  std::map<int, std::map<int, double>> depths;
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    const double up = arch == kUpperArch ? -1.0 : 1.0;
    std::vector<std::pair<int, double>> references;
    for (ToothID id : GetToothIDsOfArch(arch)) {
      ToothObject* tooth = c.Mouth()->GetToothObject(id);
      ToothFeatureObject* features = c.Mouth()->GetToothFeatureObject(id);
      if (!tooth || !features) continue;
      const int fdi = ToothIDToFDI(id);
      const CoordinateSystem* frame = tooth->GetCoordinateSystem();
      vtkPolyData* crown = tooth->GetCrownPolyData();
      double low = 1e9, high = -1e9, top = -1e9;
      for (vtkIdType v = 0; v < crown->GetNumberOfPoints(); ++v) {
        double q[3];
        crown->GetPoint(v, q);
        const double h = FrameHeight(frame, CVector3d(q[0], q[1], q[2]));
        low = std::min(low, h);
        high = std::max(high, h);
        top = std::max(top, up * q[2]);
      }
      const auto& points = features->GetKeyPoints();
      for (const auto& [type, p] : points) {
        EXPECT_LT((high - FrameHeight(frame, p)) / (high - low), 1.0 / 3.0) << fdi << " type " << type;
        depths[fdi][type] = top - up * p[2];
      }
      ASSERT_TRUE(points.count(Mesio) && points.count(Distant)) << fdi;
      references.emplace_back(fdi, top - up * ReferencePoint(fdi, points)[2]);
    }
    ASSERT_EQ(references.size(), 12u);
    // The alignment levels these points: on crowns with level biting ends
    // the teeth then stay level.
    const auto [lowest, highest] = std::minmax_element(
        references.begin(), references.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LT(highest->second - lowest->second, 1.5) << "teeth " << lowest->first << " and " << highest->first;
  }
  // The case is symmetric but for a few tenths of shift and a few degrees of turn.
  for (const auto& [fdi, typed] : depths)
    for (const auto& [type, depth] : typed) {
      ASSERT_TRUE(depths[MirrorTooth(fdi)].count(type)) << fdi << " type " << type;
      EXPECT_NEAR(depth, depths[MirrorTooth(fdi)][type], 0.5) << fdi << " type " << type;
    }
}

namespace {

// Strongly coloured pixels at the centres of the block's spheres, each jaw
// seen from its biting side with only its own teeth shown (teeth and
// background are grey); the block decides which spheres are visible.
int ColouredSphereCentres(KeyPointCase& c, const std::string& name) {
  int coloured = 0;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    CVector3d centre(0, 0, 0);
    int teeth = 0;
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = c.Mouth()->GetToothObject(id)) {
        tooth->GetToothActor()->SetVisibility(GetArchTypeOfTooth(id) == jaw);
        if (GetArchTypeOfTooth(id) == jaw) centre = centre + tooth->GetCoordinateSystem()->GetPoint(1), ++teeth;
      }
    centre = centre / teeth;
    c.scene.LookAt(centre, CVector3d(0, 0, jaw == kUpperArch ? -1 : 1), CVector3d(0, 1, 0), 35);
    const cv::Mat shot = cv::imread(c.scene.Screenshot(name + (jaw == kUpperArch ? "_upper" : "_lower")));
    if (shot.empty()) return -1;
    for (const auto& [id, markers] : c.block->GetKeyPointActors()) {
      if (GetArchTypeOfTooth(id) != jaw) continue;
      for (const auto& [type, actor] : markers) coloured += SphereCentreColoured(c, shot, actor) == 1;
    }
  }
  return coloured;
}

}  // namespace

// Ctrl+E on a case without stored key points restarts the block: when its
// run ends, the new spheres are in the view and shown; the next Ctrl+E hides
// them.
TEST(LocalKeyPointRunTest, CtrlEWithoutStoredPointsShowsTheNewSpheresAndTheNextHidesThem) {
  KeyPointCase c;
  c.scene.data.SetVisbleArch(kBothArch);
  for (ToothID id = 1; id <= 32; ++id)
    if (ToothObject* tooth = c.Mouth()->GetToothObject(id)) c.scene.Show(tooth);
  ASSERT_FALSE(fs::exists(c.Path("UserDataInfo/KeyPoints.dat")));

  PressKey(c.scene.interactor, "e", Modifiers{true});
  ASSERT_TRUE(WaitForHandOver(c, [&] {
    return fs::exists(c.Path("UserDataInfo/KeyPoints.dat")) && c.block->GetKeyPointActors().size() == 24;
  }));
  // The run's last step may reach the GUI thread a moment after its points.
  int spheres = 0, shown = 0, inView = 0;
  const auto count = [&] {
    spheres = shown = inView = 0;
    vtkPropCollection* props = c.scene.Renderer()->GetViewProps();
    for (const auto& [id, markers] : c.block->GetKeyPointActors())
      for (const auto& [type, actor] : markers) {
        ++spheres;
        shown += actor->GetVisibility();
        inView += props->IsItemPresent(actor) != 0;
      }
    return shown == spheres;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!count() && std::chrono::steady_clock::now() < until) {
    c.block->RunHandOvers();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(c.block->GetIsKeyPointsVisible());
  EXPECT_EQ(spheres, 80);  // 2 on incisors and canines, 4 on premolars, 6 on molars
  EXPECT_EQ(shown, spheres);
  EXPECT_EQ(inView, spheres);
  const int colouredShown = ColouredSphereCentres(c, "ctrl_e_shown");
  EXPECT_GE(colouredShown, spheres * 3 / 4);

  PressKey(c.scene.interactor, "E", Modifiers{true});
  count();
  EXPECT_FALSE(c.block->GetIsKeyPointsVisible());
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(ColouredSphereCentres(c, "ctrl_e_hidden"), 0);
  c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
}
