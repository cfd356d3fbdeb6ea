// Throughput of the analyses on long profiles: the IRI's quarter car, and
// the PSD estimates of `psd` (the band averages, Welch's segments); and of
// the long texts of `excite` and `psd --method welch`, formatted on one
// thread and on every hardware thread, to /dev/null, so that the two sides
// of the ratio run in one process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <random>
#include <string>
#include <vector>

#include "library/analysis/block_psd.h"
#include "library/analysis/cubic_interpolant.h"
#include "library/analysis/iri.h"
#include "library/analysis/psd_table.h"
#include "library/analysis/road_path.h"
#include "library/analysis/wheel_excitation.h"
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

unsigned allThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

// The excitation of two tracks, front and rear wheels, at one sample a
// point: range(0) points, on range(1) threads.
void ExcitationCsv(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto z = walk(n);
  std::vector<niwelak::internal::WheelTrack> tracks;
  for (const char* label : {"1", "2"}) {
    std::string why;
    auto path = niwelak::internal::RoadPath::make(
        niwelak::internal::periodicSpline(0.0, 0.1, z, niwelak::internal::Heights::Viewed), {}, why);
    tracks.push_back({label, std::move(*path)});
  }
  std::string why;
  const auto e = niwelak::internal::Excitation::make(std::move(tracks), {10.0, 100.0, 2.5}, why);
  std::FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    const std::string failure = e->write(out, {}, static_cast<unsigned>(state.range(1)));
    if (!failure.empty()) state.SkipWithError(failure.c_str());
  }
  std::fclose(out);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(e->samples()));
}
BENCHMARK(ExcitationCsv)
    ->ArgsProduct({{1 << 18, 1 << 22}, {1, allThreads()}})
    ->ArgNames({"points", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Welch's table of segments of half the profile: range(0) / 4 lines.
void WelchCsv(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto z = walk(n);
  std::string why;
  const auto estimate = niwelak::internal::welchPsd(z, 0.1, {n / 2, 0.95}, why);
  std::FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    const std::string failure =
        niwelak::internal::writeEstimateCsv(out, *estimate, {}, {}, static_cast<unsigned>(state.range(1)));
    if (!failure.empty()) state.SkipWithError(failure.c_str());
  }
  std::fclose(out);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(estimate->rows.size()));
}
BENCHMARK(WelchCsv)
    ->ArgsProduct({{1 << 18, 1 << 22}, {1, allThreads()}})
    ->ArgNames({"points", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
