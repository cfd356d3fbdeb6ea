#pragma once
// Runs the realizations of a plan on the plan's worker threads and hands
// them to a sink one at a time, in the order of their numbers, so that the
// output is the same whatever the number of jobs.
#include <cstdint>
#include <functional>
#include <string>

#include "library/generate/generation_plan.h"
#include "library/generate/realization.h"

namespace niwelak::generate {

class RealizationSink {
 public:
  virtual ~RealizationSink() = default;
  // Called for index 0, 1, ... in turn, never two at once.  Returns an
  // empty string, or what went wrong, which stops the batch.
  virtual std::string accept(std::uint64_t index, const Realization& realization) = 0;
};

// Told after each realization the sink has taken: how many of how many.
using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Returns an empty string, or the first error of the sink or the synthesis.
std::string runBatch(const GenerationPlan& plan, RealizationSink& sink, const ProgressCallback& progress = {});

}  // namespace niwelak::generate
