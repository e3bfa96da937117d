// How close the local key points (tooth pictures, the predictor without
// trained models, the points placed on the crowns) come to the true ones, on
// the generated jaws of known key points: the mean and the 95th-percentile
// distance per tooth type as counters (mm), and the time of one whole run.
#include <benchmark/benchmark.h>

#include <string>

#include "lib/ai/tests/KeyPointAccuracy.h"

namespace {

void BM_LocalKeyPointError(benchmark::State& state) {
  molvra::test::KeyPointAccuracyRun run;
  molvra::test::KeyPointErrors errors;
  for (auto _ : state) errors = run.Run();
  for (int position = 1; position <= 7; ++position) {
    const std::string type = std::to_string(position) + "_" + molvra::test::ToothTypeName(position);
    state.counters[type + "_mean_mm"] = errors.Mean(position);
    state.counters[type + "_p95_mm"] = errors.Percentile95(position);
  }
  state.counters["missing_points"] = errors.missing;
  molvra::test::KeyPointAccuracyRun::Print(errors);
}

}  // namespace

BENCHMARK(BM_LocalKeyPointError)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
