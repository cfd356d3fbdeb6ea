// The library's own time to generate roads in memory: two tracks of ISO
// 8608 class C (python/bench/module_bench.cpp sets the same call through
// the Python module beside it).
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
