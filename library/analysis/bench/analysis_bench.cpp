// Throughput of the analyses on long profiles: the IRI's quarter car, and
// the PSD estimates of `psd` (the band averages, Welch's segments).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "library/analysis/block_psd.h"
#include "library/analysis/iri.h"
#include "library/analysis/welch_psd.h"

namespace {

// A random walk: a profile of waviness 2, enough for timing.
std::vector<double> walk(std::size_t n) {
  std::mt19937_64 random(1);
  std::normal_distribution<double> normal(0.0, 1e-4);
  std::vector<double> z(n);
  double y = 0;
  for (double& v : z) v = y += normal(random);
  return z;
}

void Iri(benchmark::State& state) {
  const auto z = walk(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string why;
    auto r = niwelak::internal::roughnessIndex(z, 0.1, 0.0, 100.0, why);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Iri)->RangeMultiplier(16)->Range(1 << 16, 1 << 24)->Unit(benchmark::kMillisecond);

void BandEstimate(benchmark::State& state) {
  const auto z = walk(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string why;
    auto r = niwelak::internal::profilePsd(z, 0.1, why);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BandEstimate)->RangeMultiplier(16)->Range(1 << 16, 1 << 24)->Unit(benchmark::kMillisecond);

void Welch(benchmark::State& state) {
  const auto z = walk(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string why;
    auto r = niwelak::internal::welchPsd(z, 0.1, {}, why);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Welch)->RangeMultiplier(16)->Range(1 << 16, 1 << 24)->Unit(benchmark::kMillisecond);

}  // namespace
