#pragma once
// Output in the layout of the interactive program's results file: one block
// per track and realization (realization 1 track 1, realization 1 track 2,
// ...), each with the spline table, statistics and listing of that track
// and the parameters of the run, so the tool's reader takes it as it takes
// the program's own file.  Values are rounded to single precision, as the
// layout's fields hold them.
#include <cstdio>
#include <string>
#include <vector>

#include "library/generate/generation_plan.h"
#include "library/generate/realization_batch.h"

namespace niwelak::generate {

// Why the plan cannot be written in this layout, or empty.
std::string wynRestrictions(const GenerationPlan& plan);

class WynRoadWriter : public RealizationSink {
 public:
  WynRoadWriter(std::FILE* out, const GenerationPlan& plan);
  std::string accept(std::uint64_t index, const Realization& realization) override;

 private:
  std::string writeBlock(const std::vector<float>& heights);

  std::FILE* out_;
  const GenerationPlan& plan_;
};

}  // namespace niwelak::generate
