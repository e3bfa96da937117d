// Mesh blocks of the case files: write and read back a jaw-sized mesh.
#include <sstream>

#include <benchmark/benchmark.h>

#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

// Times saving one generated jaw mesh to a memory stream and loading it back, with the jaw built
// once before the timed loop.
void BM_MeshBlockRoundTrip(benchmark::State& state) {
  const auto jaw = molvra::test::MakeSyntheticJaw(static_cast<int>(state.range(0)), 1);
  const int triangles = molvra::test::CountTriangles(jaw.mesh);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new stream for each pass, so the read starts at this pass's block and the size covers one
    // block.
    std::stringstream stream;
    CPolydataMethods::WritepdInToFile(stream, jaw.mesh, 0);
    bytes = stream.str().size();
    auto back = CPolydataMethods::ReadpdFromFile(stream, 0);
    benchmark::DoNotOptimize(back);
  }
  state.counters["triangles"] = triangles;
  state.counters["block_MB"] = bytes / 1e6;
  // Doubled because each pass moves the block twice, once out and once in.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes) * 2);
}
BENCHMARK(BM_MeshBlockRoundTrip)->Arg(300000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
