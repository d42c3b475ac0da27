// The Material colour scheme from a seed, and the HCT solves it is made of: a reachable chroma,
// one beyond the sRGB gamut, and one near white where only part of the hue circle exists.
//
// Run: build/<dir>/bench/hct_bench [--benchmark_filter=...]. For the instruction count of one
// scheme, run `hct_bench --once` under callgrind with
// --toggle-collect='morv::toolkit::ColorScheme::fromSeed*'.

#include "toolkit/color_scheme.h"
#include "toolkit/hct.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using morv::toolkit::ColorScheme;
using morv::toolkit::Hct;

constexpr QRgb kSeed = 0xFF4B4FA8;

void BM_FromSeed(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(ColorScheme::fromSeed(kSeed));
  }
}
BENCHMARK(BM_FromSeed);

// Hue and tone walk a grid so that no single solve dominates.
void solveOverGrid(benchmark::State& state, double chroma, double toneFrom, double toneTo) {
  double hue = 0.0;
  double tone = toneFrom;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Hct::solve(hue, chroma, tone));
    hue += 37.0;
    if (hue >= 360.0) {
      hue -= 360.0;
      tone += (toneTo - toneFrom) / 7.0;
      if (tone > toneTo) {
        tone = toneFrom;
      }
    }
  }
}

void BM_SolveReachable(benchmark::State& state) {
  solveOverGrid(state, 16.0, 20.0, 80.0);
}
BENCHMARK(BM_SolveReachable);

void BM_SolveBeyondGamut(benchmark::State& state) {
  solveOverGrid(state, 200.0, 5.0, 95.0);
}
BENCHMARK(BM_SolveBeyondGamut);

void BM_SolveNearWhite(benchmark::State& state) {
  solveOverGrid(state, 100.0, 98.9, 99.8);
}
BENCHMARK(BM_SolveNearWhite);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--once") == 0) {
    benchmark::DoNotOptimize(ColorScheme::fromSeed(kSeed));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
