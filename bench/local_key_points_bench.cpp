// Local key points, per tooth picture: the predictor's inference with the
// heuristic backend and with a generated ONNX model through OpenCV, and the
// peer: one render of the picture window captured and written as a JPEG.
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
#include <vector>

#include "ai/KeyPointPredictor.h"
#include "lib/ai/tests/OnnxWriter.h"

namespace fs = std::filesystem;

namespace {

std::string Folder() {
  static const std::string folder = [] {
    const fs::path path = fs::temp_directory_path() / "molvra-local-kp-bench";
    fs::create_directories(path / "onnx" / "model_up12");
    std::ofstream(path / "onnx" / "model_up12" / "model.onnx", std::ios::binary)
        << molvra::test::OnnxWriter::GemmModel(0.001f, 0.5f);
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

}  // namespace

BENCHMARK(BM_InferenceHeuristic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InferenceOnnx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureRenderAndJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
