// The library's own time to generate roads in memory, for comparison with
// the same call through the Python module (python/bench/generate_speed.py
// runs both): 2^20 points of two tracks of ISO 8608 class C.
#include <benchmark/benchmark.h>

#include "niwelak/generate.h"

namespace {

void generateInMemory(benchmark::State& state) {
  niwelak::GenerateOptions options;
  options.roadClass = niwelak::iso8608Class("C");
  options.points = static_cast<std::uint64_t>(state.range(0));
  options.tracks = static_cast<int>(state.range(1));
  options.seed = 1;
  for (auto _ : state) {
    const niwelak::Road road = niwelak::generate(options);
    benchmark::DoNotOptimize(road.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(generateInMemory)
    ->Args({1 << 24, 2})
    ->Args({1 << 20, 2})
    ->Args({1 << 16, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
