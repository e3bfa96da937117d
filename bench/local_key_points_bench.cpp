// Local key points, per tooth picture: the predictor's inference with the
// heuristic backend and with generated models (ONNX and a frozen graph)
// through OpenCV, and the
// peer: one render of the picture window captured and written as a JPEG.
// Then a whole local run on 28 crowns of 5,000 and 20,000 triangles, its two
// halves apart: the block's opening (the GUI-thread picture pass) and the
// worker's part (the predictor on the pictures, the conversion onto the
// crowns).
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkJPEGWriter.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkWindowToImageFilter.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <json/json.h>
#include <rapidjson/document.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "ai/AIProcessFB.h"
#include "ai/KeyPointPredictor.h"
#include "ai/LocalKeyPoints.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CTransformAssistant.h"
#include "lib/ai/tests/FrozenKeyPointGraph.h"
#include "lib/ai/tests/OnnxWriter.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"

namespace fs = std::filesystem;

namespace {

std::string Folder() {
  static const std::string folder = [] {
    const fs::path path = fs::temp_directory_path() / "molvra-local-kp-bench";
    fs::create_directories(path / "onnx" / "model_up12");
    std::ofstream(path / "onnx" / "model_up12" / "model.onnx", std::ios::binary)
        << molvra::test::OnnxWriter::GemmModel(0.001f, 0.5f);
    fs::create_directories(path / "frozen" / "model_up12");
    std::ofstream(path / "frozen" / "model_up12" / "frozen_graph.pb", std::ios::binary)
        << molvra::test::FrozenKeyPointGraph(0.001f, 0.5f);
    cv::Mat image(224, 224, CV_8UC3, cv::Scalar(255, 0, 0));
    cv::ellipse(image, cv::Point(112, 112), cv::Size(50, 35), 0, 0, 360, cv::Scalar(230, 230, 230), cv::FILLED);
    cv::imwrite((path / "case_11.jpg").string(), image);
    return path.string() + "/";
  }();
  return folder;
}

void Inference(benchmark::State& state, const std::string& root) {
  KeyPointPredictor predictor(root);
  std::vector<float> picture, output;
  KeyPointPredictor::ReadPicture(Folder() + "case_11.jpg", picture);
  for (auto _ : state) {
    const bool ok = predictor.RunModel(0, picture, output, 11);
    benchmark::DoNotOptimize(ok);
  }
}

void BM_InferenceHeuristic(benchmark::State& state) { Inference(state, Folder() + "none/"); }
void BM_InferenceOnnx(benchmark::State& state) { Inference(state, Folder() + "onnx/"); }
void BM_InferenceFrozenGraph(benchmark::State& state) { Inference(state, Folder() + "frozen/"); }

// The peer: one picture as the picture pass makes it.
void BM_PictureRenderAndJpeg(benchmark::State& state) {
  vtkNew<vtkSphereSource> crown;
  crown->SetRadius(4);
  crown->SetThetaResolution(60);
  crown->SetPhiResolution(60);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(crown->GetOutputPort());
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  vtkNew<vtkRenderer> renderer;
  renderer->SetBackground(0, 0, 1);
  renderer->AddActor(actor);
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(224, 224);
  window->AddRenderer(renderer);
  renderer->GetActiveCamera()->SetPosition(0, 0, 100);
  renderer->GetActiveCamera()->ParallelProjectionOn();
  renderer->GetActiveCamera()->Zoom(0.135);
  for (auto _ : state) {
    mapper->Modified();
    window->Render();
    vtkNew<vtkWindowToImageFilter> capture;
    capture->SetInput(window);
    capture->Update();
    vtkNew<vtkJPEGWriter> writer;
    writer->SetInputConnection(capture->GetOutputPort());
    writer->WriteToMemoryOn();
    writer->Write();
    benchmark::DoNotOptimize(writer->GetResult());
  }
}

// The synthetic case with 28 teeth (no third molars) and the key-point
// block, opened once so the predictor is loaded before anything is timed.
struct LocalRunCase {
  explicit LocalRunCase(int triangles) {
    molvra::test::SyntheticCaseOptions options;
    for (ToothID id = 1; id <= 32; ++id) {
      const int n = ToothIDToFDI(id) % 10;
      if (n != 8) options.teeth.push_back(id);
    }
    // The jaw generator gives its 14 crowns six tenths of the jaw's triangles.
    options.jawTriangles = triangles * 14 * 10 / 6;
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_2600", options);
    block = scene.Register(new AIProcessFB);
    Open();
    Close();
  }
  void Open() {
    fs::remove(scene.folder + "UserDataInfo/KeyPoints.dat");
    scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
  }
  void Close() { scene.manager.CloseFunctionBlock(FB_AI_PROCESS); }

  molvra::test::BlockScene scene{"local-kp-bench"};
  AIProcessFB* block = nullptr;
};

void BM_LocalRunPicturePass(benchmark::State& state) {
  LocalRunCase run(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    run.Open();  // the pictures of all 28 crowns, then the worker starts
    state.PauseTiming();
    run.Close();
    state.ResumeTiming();
  }
  state.counters["crowns"] = 28;
}

// What the worker does with the pictures the last opening left: the predictor
// (heuristic backend), the result through JSON text, the conversion onto the
// worker's copies of the crowns and the points placed from their shapes.
void BM_LocalRunWorker(benchmark::State& state) {
  LocalRunCase run(static_cast<int>(state.range(0)));
  std::vector<std::string> pictures;
  std::vector<localkp::FrameCrown> crowns;
  MouthObject* mouth = run.scene.data.GetMouthObject();
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    pictures.push_back(run.scene.folder + "AI_data/images/case_2600_" + std::to_string(ToothIDToFDI(id)) + ".jpg");
    const CoordinateSystem* frame = tooth->GetCoordinateSystem();
    auto toFrame =
        CTransformAssistant::CreateWorldToLocalTrans(frame->GetPoint(1), frame->GetAxis1(), frame->GetAxis2());
    vtkNew<vtkTransformPolyDataFilter> filter;
    filter->SetInputData(tooth->GetCrownPolyData());
    filter->SetTransform(toFrame);
    filter->Update();
    localkp::FrameCrown crown;
    crown.toothId = id;
    crown.fdi = ToothIDToFDI(id);
    crown.crown = vtkSmartPointer<vtkPolyData>::New();
    crown.crown->DeepCopy(filter->GetOutput());
    crown.toMesh = vtkSmartPointer<vtkTransform>::New();
    crown.toMesh->DeepCopy(toFrame);
    crown.toMesh->Inverse();
    crown.fromHeuristic = true;  // as the block marks pictures the heuristic answers
    crowns.push_back(crown);
  }
  double triangles = 0;
  for (const auto& crown : crowns) triangles += static_cast<double>(crown.crown->GetNumberOfCells());
  state.counters["triangles_per_crown"] = triangles / static_cast<double>(crowns.size());
  KeyPointPredictor predictor(Folder() + "none/");
  std::size_t points = 0;
  for (auto _ : state) {
    std::vector<std::string> list = pictures;
    const Json::Value result = predictor.Predict(list);
    rapidjson::Document document;
    document.Parse(Json::writeString(Json::StreamWriterBuilder(), result).c_str());
    const AIProcessFB::KeyPointMap converted = localkp::ConvertEntries(document["data"], crowns);
    points = converted.size();
    benchmark::DoNotOptimize(points);
  }
  if (points != crowns.size()) state.SkipWithError("not every crown got key points");
  state.counters["crowns"] = static_cast<double>(crowns.size());
}

}  // namespace

BENCHMARK(BM_LocalRunPicturePass)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LocalRunWorker)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InferenceHeuristic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InferenceOnnx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InferenceFrozenGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureRenderAndJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
