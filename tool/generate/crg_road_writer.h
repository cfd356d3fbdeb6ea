#pragma once
// OpenCRG text output: one long section per track at its lateral position,
// tracks centred on the reference line, one cross section per point along
// it.  Header records keep within 72 characters; data records are 80
// characters, eight 10-character reals each, a cross section continuing on
// further records when there are more than eight tracks.
#include <cstdio>
#include <string>

#include "tool/generate/generation_plan.h"
#include "tool/generate/realization_batch.h"

namespace niwelak::generate {

// Why the plan cannot be written as a road surface file, or empty.
std::string crgRestrictions(const GenerationPlan& plan);

// `value` in exactly 10 characters, right-justified, with as many decimals
// as fit.
std::string crgReal(double value);

class CrgRoadWriter : public RealizationSink {
 public:
  CrgRoadWriter(std::FILE* out, const GenerationPlan& plan);
  std::string accept(std::uint64_t index, const Realization& realization) override;

 private:
  std::string header() const;

  std::FILE* out_;
  const GenerationPlan& plan_;
};

}  // namespace niwelak::generate
