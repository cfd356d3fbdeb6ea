#pragma once
// Comma-separated output: a header `x_m,track1_m,...`, then one row per
// point with x and the height of every track.  Several realizations follow
// one another in one table with a leading `realization` column (from 1).
// Heights are written in the shortest form that reads back to the same
// double.
#include <cstdio>
#include <string>

#include "tool/generate/generation_plan.h"
#include "tool/generate/realization_batch.h"

namespace niwelak::generate {

class CsvRoadWriter : public RealizationSink {
 public:
  CsvRoadWriter(std::FILE* out, const GenerationPlan& plan);
  std::string accept(std::uint64_t index, const Realization& realization) override;

 private:
  std::FILE* out_;
  const GenerationPlan& plan_;
};

}  // namespace niwelak::generate
