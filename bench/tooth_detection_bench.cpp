// The tooth-detection client's local parts per jaw of 100,000 and 300,000
// triangles: render, capture, resize and encode; decoding 16 masks; 16 picks.
// Peer: vtkWindowToImageFilter and cv::imencode alone on the same window.
#include <benchmark/benchmark.h>
#include <vtkWindowToImageFilter.h>

#include <opencv2/imgcodecs.hpp>

#include "tests/support/OrientedJaws.h"
#include "wizard/ToothDetection.h"

namespace {

// Each triangle count is generated once, on first request, which the callers make before their
// timed loops. Map nodes do not move, so a returned reference stays valid when another size is
// added later.
const molvra::test::OrientedJaws& Jaws(int triangles) {
  static std::map<int, molvra::test::OrientedJaws> cache;
  auto it = cache.find(triangles);
  if (it == cache.end()) it = cache.emplace(triangles, molvra::test::MakeOrientedJaws(triangles)).first;
  return it->second;
}

void BM_RenderCaptureEncode(benchmark::State& state) {
  vtkSmartPointer<vtkPolyData> mesh = Jaws(static_cast<int>(state.range(0))).mesh[0];
  const CVector3d direction = DetectionViewDirection(kUpperArch);
  for (auto _ : state) {
    // Both pointers start empty in each iteration, so the time includes setting up a renderer and
    // window, unlike the peer below, which renders once before its loop.
    vtkSmartPointer<vtkRenderer> renderer;
    vtkSmartPointer<vtkRenderWindow> window;
    RenderArchImage(mesh, direction.Data(), renderer, window, kDetectionImageSize);
    benchmark::DoNotOptimize(EncodeDetectionImage(RenderWindowToMat(window)).size());
  }
  state.counters["triangles"] = static_cast<double>(mesh->GetNumberOfCells());
}
BENCHMARK(BM_RenderCaptureEncode)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

// Peer: on a window already rendered, the bare capture and encode.
void BM_BareCaptureEncode(benchmark::State& state) {
  vtkSmartPointer<vtkPolyData> mesh = Jaws(static_cast<int>(state.range(0))).mesh[0];
  const CVector3d direction = DetectionViewDirection(kUpperArch);
  vtkSmartPointer<vtkRenderer> renderer;
  vtkSmartPointer<vtkRenderWindow> window;
  RenderArchImage(mesh, direction.Data(), renderer, window, kDetectionImageSize);
  for (auto _ : state) {
    // The filter is made anew because a kept one would not capture again while nothing about it
    // had been modified.
    auto capture = vtkSmartPointer<vtkWindowToImageFilter>::New();
    capture->SetInput(window);
    capture->SetScale(2);
    capture->SetInputBufferTypeToRGB();
    capture->ReadFrontBufferOff();
    capture->Update();
    int dims[3];
    capture->GetOutput()->GetDimensions(dims);
    // The Mat only wraps the filter's pixels without copying them, so capture must outlive it. The
    // size comes from the output, which the scale of 2 makes larger than the window.
    const cv::Mat view(dims[1], dims[0], CV_8UC3, capture->GetOutput()->GetScalarPointer());
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", view, jpeg);
    benchmark::DoNotOptimize(jpeg.size());
  }
}
BENCHMARK(BM_BareCaptureEncode)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

// Sixteen disk masks as a reply carries them.
QByteArray Reply16() {
  std::string masks, labels;
  for (int k = 0; k < 16; ++k) {
    std::vector<long long> runs;
    // Left to right the centres run from 40 to 460, so the last block ends at column 470, inside
    // the 512 wide image. Blocks are 21 columns wide and 28 apart, which leaves 7 empty columns
    // between neighbours.
    const int x0 = 40 + 28 * k, y0 = 200;
    long long position = 0;
    for (int x = x0 - 10; x <= x0 + 10; ++x) {
      // Pixels are counted down the columns, and runs alternate between background and mask,
      // starting with background. For k = 0 the first column is 30, so start is 30 * 512 + 190 =
      // 15550; the runs begin 15550, 21, 491, 21.
      const long long start = static_cast<long long>(x) * 512 + (y0 - 10);
      runs.push_back(start - position);
      runs.push_back(21);
      position = start + 21;
    }
    // The closing background run brings the sum of the runs to 512 * 512.
    runs.push_back(512LL * 512 - position);
    std::string text;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      // From the fourth run on, only the difference to the run two places earlier is stored, so
      // the repeating 21 and 491 become zeros.
      long long v = runs[i] - (i > 2 ? runs[i - 2] : 0);
      for (;;) {
        long long c = v & 0x1f;
        v >>= 5;
        // Each character carries five bits, lowest first, and 0x10 in the last one is the sign.
        // The value 21 has that bit set, so a second character must follow to keep it positive: it
        // encodes as "e0".
        const bool more = (c & 0x10) ? v != -1 : v != 0;
        if (more) c |= 0x20;
        text.push_back(static_cast<char>(c + 48));
        if (!more) break;
      }
    }
    const QByteArray base64 = QByteArray::fromStdString(text).toBase64();
    masks += std::string(k ? "," : "") + R"({"size":[512,512],"counts":")" + base64.toStdString() + "\"}";
    labels += std::string(k ? "," : "") + std::to_string(k + 1);
  }
  return QByteArray::fromStdString(R"({"success":true,"predictions":{"labels":[)" + labels + "],\"mask\":[" + masks +
                                   "]}}");
}

void BM_Decode16Masks(benchmark::State& state) {
  const QByteArray reply = Reply16();
  for (auto _ : state) benchmark::DoNotOptimize(ParseDetectionReply(reply, kUpperArch).detections.size());
}
BENCHMARK(BM_Decode16Masks)->Unit(benchmark::kMillisecond);

void BM_16Picks(benchmark::State& state) {
  vtkSmartPointer<vtkPolyData> mesh = Jaws(static_cast<int>(state.range(0))).mesh[0];
  const CVector3d direction = DetectionViewDirection(kUpperArch);
  vtkSmartPointer<vtkRenderer> renderer;
  vtkSmartPointer<vtkRenderWindow> window;
  RenderArchImage(mesh, direction.Data(), renderer, window, kDetectionImageSize);
  // The view is rendered and the reply decoded once, so only the picking is timed.
  const DetectionReply reply = ParseDetectionReply(Reply16(), kUpperArch);
  for (auto _ : state) {
    std::vector<ToothDetection> detections;
    PickDetections(reply, renderer, mesh, detections);
    benchmark::DoNotOptimize(detections.size());
  }
}
BENCHMARK(BM_16Picks)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
