// A composed road against a plain road of the same length: 2^20 points
// of two tracks, as one road of one class, and as 50 sections of
// alternating classes with 200 events on them.  Each is timed from its
// options to its heights (planning, the transforms' tables, synthesis);
// the composed road should cost at most 1.5 times the plain one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "library/generate/road_class_selection.h"
#include "library/generate/road_composition.h"
#include "library/generate/road_synthesizer.h"

namespace {

using namespace niwelak;
using namespace niwelak::generate;

constexpr std::uint64_t POINTS = std::uint64_t{1} << 20;
constexpr double STEP = 0.1;

GenerateOptions spectrum(char letter) {
  GenerateOptions o;
  o.roadClass = *iso8608Class(letter);
  return o;
}

void BM_PlainRoad(benchmark::State& state) {
  GenerateOptions o = spectrum('C');
  o.points = POINTS;
  o.step = STEP;
  o.seed = 20270103;
  for (auto _ : state) {
    const GenerationPlan plan = *planGeneration(o).plan;
    const RoadSynthesizer synthesizer(plan);
    Realization road = synthesizer.makeRealization();
    synthesizer.synthesize(0, road, plan.threadsPerRealization());
    benchmark::DoNotOptimize(road.track(1)[0]);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(POINTS));
}
BENCHMARK(BM_PlainRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

RoadDescription composed(std::size_t sections, std::size_t events) {
  RoadDescription d;
  const double length = static_cast<double>(POINTS - 1) * STEP;
  for (std::size_t j = 0; j < sections; ++j) {
    RoadSection s;
    s.length = length / static_cast<double>(sections);
    s.spectrum = spectrum("BCDE"[j % 4]);
    d.sections.push_back(s);
  }
  d.transition = 20.0;
  d.road.step = STEP;
  d.road.seed = 20270103;
  for (std::size_t k = 0; k < events; ++k) {
    RoadEvent e;
    e.kind = k % 2 == 0 ? RoadEvent::Kind::Pothole : RoadEvent::Kind::Hump;
    e.at = (static_cast<double>(k) + 0.5) * length / static_cast<double>(events);
    e.depth = 0.04;
    e.height = 0.07;
    e.length = k % 2 == 0 ? 0.6 : 3.6;
    e.centre = k % 4 == 0 ? 0.35 : 0.0;
    e.width = k % 4 == 0 ? 0.4 : 10.0;
    d.events.push_back(e);
  }
  return d;
}

void BM_ComposedRoad(benchmark::State& state) {
  const RoadDescription d = composed(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    const CompositionPlan plan = *planComposition(d).plan;
    const std::size_t stored = plan.road.roadPoints + plan.road.blendPoints;
    std::vector<std::vector<double>> tracks(2, std::vector<double>(stored));
    composeRoad(plan, [&](std::uint64_t, int t) { return tracks[static_cast<std::size_t>(t)].data(); }, {});
    benchmark::DoNotOptimize(tracks[1][0]);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(POINTS));
  state.SetLabel(std::to_string(state.range(0)) + " sections, " + std::to_string(state.range(1)) + " events");
}
BENCHMARK(BM_ComposedRoad)->Args({50, 200})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
