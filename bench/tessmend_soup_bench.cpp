// Welding a triangle soup of about one million triangles into a mesh and back.
#include "tessmend/IRepair.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// Heights are drawn once per grid corner before any triangle is built, so every triangle touching
// a corner stores bit-identical coordinates for it. An inner corner appears in six triangles, and
// the soup holds no indices that link these copies.
std::vector<STLTri> GridSoup(int n, float spacing) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> noise(-0.005f, 0.005f);
  std::vector<float> z((n + 1) * (n + 1));
  for (auto& h : z) h = noise(rng);
  auto corner = [&](int i, int j, float* out) {
    out[0] = i * spacing;
    out[1] = j * spacing;
    // Rows hold n + 1 heights: with n = 707, corner (2, 1) reads z[710].
    out[2] = z[j * (n + 1) + i];
  };
  std::vector<STLTri> soup;
  soup.reserve(static_cast<size_t>(2) * n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // The empty braces keep any field that corner does not fill from being indeterminate.
      STLTri a{}, b{};
      corner(i, j, a.v0);
      corner(i + 1, j, a.v1);
      corner(i + 1, j + 1, a.v2);
      corner(i, j, b.v0);
      corner(i + 1, j + 1, b.v1);
      corner(i, j + 1, b.v2);
      soup.push_back(a);
      soup.push_back(b);
    }
  return soup;
}

void BM_WeldSoup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<STLTri> soup = GridSoup(n, 0.08f);
  std::vector<STLTri> out;
  for (auto _ : state) {
    IRepair::Tessmend(soup, out, 0.0f, 0.0f, 0.0f);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["triangles"] = static_cast<double>(soup.size());
}

}  // namespace

// 707 * 707 cells: 999698 triangles.
BENCHMARK(BM_WeldSoup)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
