#pragma once
// Runs a plan and keeps every realization's tracks, for tests to examine.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/generate/generation_plan.h"
#include "library/generate/realization_batch.h"

namespace niwelak::generate::testing {

struct CollectedRoads {
  // tracks[r][t][n]: height of point n of track t in realization r.
  std::vector<std::vector<std::vector<double>>> tracks;
  std::vector<std::uint64_t> order;  // indices in the order the sink saw them
};

class CollectingSink : public RealizationSink {
 public:
  explicit CollectingSink(CollectedRoads& roads) : roads_(roads) {}
  std::string accept(std::uint64_t index, const Realization& realization) override {
    roads_.order.push_back(index);
    auto& r = roads_.tracks.emplace_back();
    for (int t = 0; t < realization.tracks(); ++t) {
      r.emplace_back(realization.track(t).begin(), realization.track(t).end());
    }
    return {};
  }

 private:
  CollectedRoads& roads_;
};

inline GenerationPlan planOrDie(const GenerateOptions& options) {
  PlanOutcome outcome = planGeneration(options);
  if (!outcome.plan) {
    throw std::runtime_error("unexpected refusal: " + outcome.error);
  }
  return *outcome.plan;
}

inline CollectedRoads generateAll(const GenerateOptions& options) {
  CollectedRoads roads;
  CollectingSink sink(roads);
  const std::string error = runBatch(planOrDie(options), sink);
  if (!error.empty()) {
    throw std::runtime_error("generation failed: " + error);
  }
  return roads;
}

}  // namespace niwelak::generate::testing
