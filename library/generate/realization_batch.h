#pragma once
// Runs the realizations of a plan on the plan's worker threads and hands
// them to a sink in the order of their numbers, so that the output is the
// same whatever the number of jobs.  A sink that cuts a realization's
// output into pieces has them formatted on the workers, beside the
// synthesis, and only their writing is in order.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "library/formats/output_blocks.h"
#include "library/generate/generation_plan.h"
#include "library/generate/realization.h"

namespace niwelak::generate {

class RealizationSink {
 public:
  virtual ~RealizationSink() = default;
  // Called for index 0, 1, ... in turn, never two at once.  Returns an
  // empty string, or what went wrong, which stops the batch.
  virtual std::string accept(std::uint64_t index, const Realization& realization) = 0;
  // The output of realization `index` in pieces (output_blocks.h), made
  // on the thread that synthesised it, from any thread and in any order;
  // the realization stays in hand until every piece is written.  Nothing:
  // the sink takes realizations whole, through accept().
  virtual std::optional<PieceList> pieces(std::uint64_t, const Realization&) { return std::nullopt; }
  // A finished piece of pieces(), in the order of the realizations and of
  // their pieces, never two at once.  Returns what went wrong, or empty.
  virtual std::string write(const TextPiece&) { return {}; }
};

// Told after each realization the sink has taken: how many of how many.
using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Returns an empty string, or the first error of the sink or the synthesis.
std::string runBatch(const GenerationPlan& plan, RealizationSink& sink, const ProgressCallback& progress = {});

}  // namespace niwelak::generate
