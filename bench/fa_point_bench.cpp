// FA point of one crown: voxelise and predict (heuristic, and OpenCV on a
// generated graph), one jaw of crowns with one predictor, and the peer: the
// bare stencil voxelisation on the same crown.
#include <benchmark/benchmark.h>
#include <vtkImageData.h>
#include <vtkImageStencil.h>
#include <vtkPolyDataToImageStencil.h>

#include <cstdio>

#include "predict/Landora.h"
#include "tests/support/GraphDefWriter.h"
#include "tests/support/OrientedJaws.h"
#include "tests/support/TestOutput.h"

namespace {

// About 10,000 triangles (8 r^2 for r = 35), placed as a lower incisor.
vtkSmartPointer<vtkPolyData> Crown() {
  // Built in the first call and shared afterwards, so the heuristic, the graph and the bare
  // stencil all work on the same mesh.
  static vtkSmartPointer<vtkPolyData> crown = [] {
    const molvra::test::OrientedJaws jaws = molvra::test::MakeOrientedJaws(2000);
    return jaws.Placed(
        1, molvra::test::MakeSyntheticTooth(molvra::test::CrownShapeOfTooth(25), 35, molvra::test::ToothPose()).crown);
  }();
  return crown;
}

std::string GraphFile() {
  static const std::string path = [] {
    const int cells = Landora::kGridSize * Landora::kGridSize * Landora::kGridSize;
    std::vector<float> weights(static_cast<std::size_t>(cells) * 6, 0.0f);
    // Each cell has six weights in a row and only the first is set, to 1/cells. That column
    // therefore sums to about 1 whatever the grid size, while the other five stay zero.
    for (int v = 0; v < cells; ++v) weights[v * 6] = 1.0f / cells;
    const std::string file = molvra::test::MakeTempDir("fa-bench") + "/grid.pb";
    molvra::test::WriteBytesFile(file,
                                 molvra::test::LinearGridGraph(Landora::kGridSize, weights, {0, 0.5f, 0.5f, 0, 1, 0}));
    return file;
  }();
  return path;
}

void Predict(benchmark::State& state, const char* model) {
  vtkSmartPointer<vtkPolyData> crown = Crown();
  // Constructed once outside the loop, so the constructor's cost is not in the time per
  // prediction.
  Landora predictor(model);
  double point[3], direction[3];
  for (auto _ : state) benchmark::DoNotOptimize(predictor.getFACC(crown, point, direction));
  state.counters["triangles"] = static_cast<double>(crown->GetNumberOfCells());
}

void BM_FaPointHeuristic(benchmark::State& state) { Predict(state, Landora::kHeuristic); }
BENCHMARK(BM_FaPointHeuristic)->Unit(benchmark::kMillisecond);

// The path is a function-local static, so the pointer stays valid for the whole run.
void BM_FaPointOpenCvGraph(benchmark::State& state) { Predict(state, GraphFile().c_str()); }
BENCHMARK(BM_FaPointOpenCvGraph)->Unit(benchmark::kMillisecond);

// One predictor for all crowns of a jaw, as the wizard's FA-point step runs.
void BM_FaPointJaw(benchmark::State& state) {
  const molvra::test::OrientedJaws jaws = molvra::test::MakeOrientedJaws(200000);
  std::vector<vtkSmartPointer<vtkPolyData>> crowns;
  for (const auto& tooth : jaws.jaw[1].teeth) crowns.push_back(jaws.Placed(1, tooth.second.crown));
  for (auto _ : state) {
    // Constructed inside the loop, unlike in Predict, so each measured jaw includes the
    // constructor once, shared by all its crowns.
    Landora predictor(Landora::kHeuristic);
    double point[3], direction[3];
    for (auto& crown : crowns) benchmark::DoNotOptimize(predictor.getFACC(crown, point, direction));
  }
  state.counters["crowns"] = static_cast<double>(crowns.size());
}
BENCHMARK(BM_FaPointJaw)->Unit(benchmark::kMillisecond);

// Peer: the stencil voxelisation alone on the same crown and grid.
void BM_BareStencil(benchmark::State& state) {
  vtkSmartPointer<vtkPolyData> crown = Crown();
  double b[6];
  crown->GetBounds(b);
  const int n = Landora::kGridSize;
  double spacing[3], origin[3];
  // Pads the bounding box by a tenth of its size on both sides and puts the origin at the centre
  // of the first voxel. For an axis from 0 to 10 the grid covers -1 to 11, the spacing is 12/n,
  // and the centres run from -1 + 6/n to 11 - 6/n.
  for (int a = 0; a < 3; ++a) {
    const double e = b[2 * a + 1] - b[2 * a];
    spacing[a] = 1.2 * e / n;
    origin[a] = b[2 * a] - 0.1 * e + spacing[a] / 2;
  }
  for (auto _ : state) {
    // The image and filters are new in each iteration, because a VTK pipeline with unchanged
    // inputs would not execute again.
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetSpacing(spacing);
    image->SetExtent(0, n - 1, 0, n - 1, 0, n - 1);
    image->SetOrigin(origin);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
    // The image starts as all ones and the stencil later sets what lies outside the crown to 0,
    // which leaves a mask of the inside.
    std::fill_n(static_cast<unsigned char*>(image->GetScalarPointer()), n * n * n, static_cast<unsigned char>(1));
    auto stencil = vtkSmartPointer<vtkPolyDataToImageStencil>::New();
    stencil->SetInputData(crown);
    // Origin, spacing and extent must equal those of the image, or the stencil would cut it at the
    // wrong voxels.
    stencil->SetOutputOrigin(origin);
    stencil->SetOutputSpacing(spacing);
    stencil->SetOutputWholeExtent(image->GetExtent());
    auto cut = vtkSmartPointer<vtkImageStencil>::New();
    cut->SetInputData(image);
    cut->SetStencilConnection(stencil->GetOutputPort());
    cut->SetBackgroundValue(0);
    // Nothing has been voxelised up to here; this call runs both filters.
    cut->Update();
    benchmark::DoNotOptimize(cut->GetOutput()->GetScalarPointer());
  }
}
BENCHMARK(BM_BareStencil)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
