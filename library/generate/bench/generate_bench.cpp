// Road generation by inverse transform against the direct sum of cosines,
// and the throughput of batches over several cores.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "library/formats/crg_road_writer.h"
#include "library/formats/csv_road_writer.h"
#include "library/formats/npy_road_writer.h"
#include "library/formats/road_layout.h"
#include "library/generate/realization_batch.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_synthesizer.h"
#include "library/generate/spectral_line_model.h"

namespace {

using namespace niwelak::generate;

GenerationPlan planFor(std::uint64_t points, int tracks, std::uint64_t realizations = 1, unsigned jobs = 1,
                       niwelak::RandomStream stream = niwelak::DEFAULT_RANDOM_STREAM) {
  niwelak::GenerateOptions options;
  options.stream = stream;
  options.roadClass = *catalogueClass(6);
  options.points = points;
  options.tracks = tracks;
  options.seed = 20240501;
  options.realizations = realizations;
  options.jobs = jobs;
  return *planGeneration(options).plan;
}

void BM_InverseTransform(benchmark::State& state) {
  const GenerationPlan plan = planFor(static_cast<std::uint64_t>(state.range(0)), 2);
  const RoadSynthesizer synthesizer(plan);
  Realization realization = synthesizer.makeRealization();
  std::uint64_t index = 0;
  for (auto _ : state) {
    synthesizer.synthesize(index++, realization);
    benchmark::DoNotOptimize(realization.track(1)[0]);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(plan.synthesizedPoints) * plan.tracks());
  state.SetLabel("points x 2 tracks");
}
BENCHMARK(BM_InverseTransform)->RangeMultiplier(16)->Range(1 << 16, 1 << 24)->Unit(benchmark::kMillisecond);

// One inverse real transform of N points on one thread, planned as the
// synthesizer plans it (FFTW_ESTIMATE, in place in a realization's slot):
// the yardstick of the synthesis below.
void BM_FftwInverse(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Realization slot(1, n);
  fftw_plan plan = fftw_plan_dft_c2r_1d(static_cast<int>(n), reinterpret_cast<fftw_complex*>(slot.slot(0)),
                                        slot.slot(0), FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
  auto* lines = reinterpret_cast<fftw_complex*>(slot.slot(0));
  for (auto _ : state) {
    state.PauseTiming();
    // A transform of zeros is no faster than of other numbers; the pause
    // keeps the fill out of the figure.
    for (std::size_t k = 0; k <= n / 2; ++k) lines[k][0] = lines[k][1] = 1e-3 * static_cast<double>(k % 7);
    state.ResumeTiming();
    fftw_execute(plan);
    benchmark::DoNotOptimize(slot.slot(0)[n - 1]);
  }
  fftw_destroy_plan(plan);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FftwInverse)->RangeMultiplier(4)->Range(1 << 16, 1 << 26)->Unit(benchmark::kMillisecond);

// One realization of one track, on `threads` threads, of each stream, in a
// realization used again (its pages already faulted in): against
// BM_FftwInverse of the same length, the cost of the draws and amplitudes.
void BM_SynthesizeTrack(benchmark::State& state) {
  const auto stream = state.range(1) != 0 ? niwelak::RandomStream::Philox : niwelak::RandomStream::Mt19937;
  const auto threads = static_cast<unsigned>(state.range(2));
  const GenerationPlan plan = planFor(static_cast<std::uint64_t>(state.range(0)), 1, 1, threads, stream);
  const RoadSynthesizer synthesizer(plan);
  Realization realization = synthesizer.makeRealization();
  std::uint64_t index = 0;
  for (auto _ : state) {
    synthesizer.synthesize(index++, realization, threads);
    benchmark::DoNotOptimize(realization.track(0)[0]);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetLabel(std::string(niwelak::randomStreamName(stream)) + ", " + std::to_string(threads) + " thread(s)");
}
BENCHMARK(BM_SynthesizeTrack)
    ->ArgsProduct({{1 << 16, 1 << 20, 1 << 24, 1 << 26}, {0, 1}, {1, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A road of 2^24 points x 2 tracks in one realization on `threads`
// threads, as the library makes one road: against one single-threaded
// BM_FftwInverse of 2^24 points.
void BM_SynthesizeRoad(benchmark::State& state) {
  const auto stream = state.range(0) != 0 ? niwelak::RandomStream::Philox : niwelak::RandomStream::Mt19937;
  const auto threads = static_cast<unsigned>(state.range(1));
  const GenerationPlan plan = planFor(std::uint64_t{1} << 24, 2, 1, threads, stream);
  const RoadSynthesizer synthesizer(plan);
  Realization realization = synthesizer.makeRealization();
  std::uint64_t index = 0;
  for (auto _ : state) {
    synthesizer.synthesize(index++, realization, threads);
    benchmark::DoNotOptimize(realization.track(1)[0]);
  }
  state.SetLabel(std::string(niwelak::randomStreamName(stream)) + ", " + std::to_string(threads) + " thread(s)");
}
BENCHMARK(BM_SynthesizeRoad)
    ->ArgsProduct({{0, 1}, {1, 8, std::max(8u, std::thread::hardware_concurrency())}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The variances of the lines' cells that a synthesizer computes once per
// run, on one thread: the power law's closed form, and with the tyre filter
// (SLA = 0.1 m) the quadrature of the filtered PSD.
void BM_LineModel(benchmark::State& state) {
  const GenerationPlan plan = planFor(static_cast<std::uint64_t>(state.range(0)), 1);
  RoadSpectrumModel spectrum = plan.spectrum;
  spectrum.tyreHalfLength = state.range(1) != 0 ? 0.1 : 0.0;
  const SpectralLineModel model(spectrum, plan.omegaStep, plan.spectralLines());
  std::vector<double> variances(plan.spectralLines());
  for (auto _ : state) {
    model.variances(1, variances, 1);
    benchmark::DoNotOptimize(variances.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(plan.spectralLines()));
  state.SetLabel(state.range(1) != 0 ? "lines, tyre filter" : "lines");
}
BENCHMARK(BM_LineModel)
    ->ArgsProduct({{1 << 16, 1 << 20, 1 << 24}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The method of the common peers: every height is the sum of all the
// spectral lines' cosines, N/2 of them for each of N points, with the same
// amplitudes, random phases and coherence mixing of the two tracks.
void BM_SumOfCosines(benchmark::State& state) {
  const GenerationPlan plan = planFor(static_cast<std::uint64_t>(state.range(0)), 2);
  const std::size_t lines = plan.spectralLines();
  std::vector<double> amplitude(lines + 1), phase1(lines + 1), phase2(lines + 1), coherent(lines + 1),
      rest(lines + 1);
  std::mt19937_64 engine(plan.options.seed);
  std::uniform_real_distribution<double> uniform(-std::numbers::pi, std::numbers::pi);
  for (std::size_t k = 1; k <= lines; ++k) {
    const double omega = static_cast<double>(k) * plan.omegaStep;
    amplitude[k] = 2.0 * std::sqrt(plan.spectrum.density(omega) * plan.omegaStep / 2.0);
    const double gamma = std::exp(-plan.options.coherence * plan.options.trackSpacing * omega);
    coherent[k] = gamma;
    rest[k] = std::sqrt(1.0 - gamma * gamma);
    phase1[k] = uniform(engine);
    phase2[k] = uniform(engine);
  }
  std::vector<double> track1(plan.synthesizedPoints), track2(plan.synthesizedPoints);
  for (auto _ : state) {
    for (std::size_t n = 0; n < plan.synthesizedPoints; ++n) {
      const double x = static_cast<double>(n) * plan.options.step;
      double z1 = 0.0;
      double z2 = 0.0;
      for (std::size_t k = 1; k <= lines; ++k) {
        const double angle = static_cast<double>(k) * plan.omegaStep * x;
        const double c1 = std::cos(angle + phase1[k]);
        z1 += amplitude[k] * c1;
        z2 += amplitude[k] * (coherent[k] * c1 + rest[k] * std::cos(angle + phase2[k]));
      }
      track1[n] = z1;
      track2[n] = z2;
    }
    benchmark::DoNotOptimize(track2.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(plan.synthesizedPoints) * 2);
  state.SetLabel("points x 2 tracks");
}
BENCHMARK(BM_SumOfCosines)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumOfCosines)->Arg(1 << 16)->Iterations(1)->Unit(benchmark::kMillisecond);

class DiscardingSink : public RealizationSink {
 public:
  std::string accept(std::uint64_t, const Realization& realization) override {
    benchmark::DoNotOptimize(realization.track(0)[0]);
    return {};
  }
};

// Realizations of 2^16 points x 2 tracks, 16 per job, on 1, 2, 4 and all
// hardware threads: items per second against jobs gives the scaling.
void BM_Batch(benchmark::State& state) {
  const auto jobs = static_cast<unsigned>(state.range(0));
  const GenerationPlan plan = planFor(1 << 16, 2, 16 * jobs, jobs);
  DiscardingSink sink;
  for (auto _ : state) {
    const std::string error = runBatch(plan, sink);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(plan.options.realizations * plan.synthesizedPoints) * 2);
  state.counters["jobs"] = jobs;
}
BENCHMARK(BM_Batch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(std::max(1u, std::thread::hardware_concurrency()))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A stream that drops what is written to it, after the formatting.
std::FILE* droppingStream() {
  cookie_io_functions_t dropping{};
  dropping.write = [](void*, const char*, std::size_t size) -> ssize_t { return static_cast<ssize_t>(size); };
  return fopencookie(nullptr, "w", dropping);
}

// 64 realizations of 2^18 points x 2 tracks discarded (the heights only,
// range 1 = 0) or written in a format (1 npy, 2 csv, 3 crg text, 4 crg
// binary; crg a road surface after another, as if each to a file of its
// own) to a stream that drops the bytes, on 1 job and on every hardware
// thread: the time of a format on many jobs against its time on one, set
// beside the same ratio of the heights discarded, says whether writing
// scales as the synthesis does.
void BM_BatchWritten(benchmark::State& state) {
  const auto jobs = static_cast<unsigned>(state.range(0));
  const GenerationPlan plan = planFor(1 << 18, 2, 64, jobs);
  static const char* const NAMES[] = {"discarded", "npy", "csv", "crg", "crg binary"};
  const auto format = state.range(1);
  for (auto _ : state) {
    std::FILE* out = droppingStream();
    std::unique_ptr<RealizationSink> sink;
    RoadLayout layout = roadLayout(plan);
    layout.realizations = 1;  // crg: one road surface after another
    switch (format) {
      case 0: sink = std::make_unique<DiscardingSink>(); break;
      case 1: sink = std::make_unique<PlanSink>(plan, std::make_unique<NpyRoadWriter>(out, roadLayout(plan))); break;
      case 2: sink = std::make_unique<PlanSink>(plan, std::make_unique<CsvRoadWriter>(out, roadLayout(plan))); break;
      case 3:
        sink = std::make_unique<PlanSink>(plan, std::make_unique<CrgRoadWriter>(out, layout, CrgPrecision::Single));
        break;
      default:
        sink = std::make_unique<PlanSink>(
            plan, std::make_unique<CrgRoadWriter>(out, layout, CrgPrecision::Single, CrgEncoding::Binary));
        break;
    }
    const std::string error = runBatch(plan, *sink);
    std::fclose(out);
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(plan.options.realizations * plan.synthesizedPoints) * 2);
  state.SetLabel(NAMES[format]);
  state.counters["jobs"] = jobs;
}
BENCHMARK(BM_BatchWritten)
    ->ArgsProduct({{1, std::max(1, static_cast<int>(std::thread::hardware_concurrency()))}, {0, 1, 2, 3, 4}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Peak resident memory of the process after one realization of 2^24
// points x 4 tracks (everything before it in this run is smaller).
void BM_Memory2p24x4(benchmark::State& state) {
  const GenerationPlan plan = planFor(1 << 24, 4);
  for (auto _ : state) {
    const RoadSynthesizer synthesizer(plan);
    Realization realization = synthesizer.makeRealization();
    synthesizer.synthesize(0, realization);
    benchmark::DoNotOptimize(realization.track(3)[0]);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["heights_MiB"] = static_cast<double>(plan.bytesPerRealization()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Memory2p24x4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
