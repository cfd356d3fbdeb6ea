#pragma once
// Composes a road description into plain vectors, for tests to examine:
// heights[r][t] holds the M road points of track t of realization r, and
// before[r][t] the first section's road over the lead-in's blend.
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "library/generate/road_composition.h"
#include "library/generate/road_synthesizer.h"

namespace niwelak::generate::testing {

struct ComposedRoads {
  CompositionPlan plan;
  std::vector<std::vector<std::vector<double>>> heights;
  std::vector<std::vector<std::vector<double>>> before;
  std::vector<std::uint64_t> completed;  // realizations in the order they were told complete
};

inline CompositionPlan compositionOrDie(const RoadDescription& d) {
  CompositionOutcome outcome = planComposition(d);
  if (!outcome.plan) throw std::runtime_error("unexpected refusal: " + outcome.error);
  return std::move(*outcome.plan);
}

inline ComposedRoads composeAll(const RoadDescription& d) {
  ComposedRoads roads{compositionOrDie(d), {}, {}, {}};
  const GenerationPlan& road = roads.plan.road;
  const std::size_t stored = road.roadPoints + road.blendPoints;
  std::vector<std::vector<std::vector<double>>> buffers(
      road.options.realizations,
      std::vector<std::vector<double>>(static_cast<std::size_t>(road.tracks()), std::vector<double>(stored, -1e300)));
  composeRoad(
      roads.plan, [&](std::uint64_t r, int t) { return buffers[r][static_cast<std::size_t>(t)].data(); },
      [&](std::uint64_t r) {
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        roads.completed.push_back(r);
        return true;
      });
  for (auto& realization : buffers) {
    auto& h = roads.heights.emplace_back();
    auto& b = roads.before.emplace_back();
    for (auto& track : realization) {
      h.emplace_back(track.begin(), track.begin() + static_cast<std::ptrdiff_t>(road.roadPoints));
      b.emplace_back(track.begin() + static_cast<std::ptrdiff_t>(road.roadPoints), track.end());
    }
  }
  return roads;
}

// Section j's own road alone, realization r: heights at its points 0 ..
// (grid index SectionPlan::first on).
inline Realization sectionRoad(const CompositionPlan& plan, std::size_t j, std::uint64_t r) {
  const RoadSynthesizer synthesizer(plan.sections[j].plan);
  Realization z = synthesizer.makeRealization();
  synthesizer.synthesize(r, z);
  return z;
}

}  // namespace niwelak::generate::testing
