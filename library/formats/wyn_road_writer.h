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

#include "library/formats/road_layout.h"
#include "library/generate/generation_plan.h"

namespace niwelak::generate {

// Why the plan cannot be written in this layout, or empty.
std::string wynRestrictions(const GenerationPlan& plan);

// The plan describes the road (its spectrum, grid and tracks) and must
// outlive the writer; the heights of each track are synthesizedPoints
// long, without a lead-in.
class WynRoadWriter : public RoadWriter {
 public:
  WynRoadWriter(std::FILE* out, const GenerationPlan& plan);
  PieceList pieces(std::uint64_t index, std::span<const TrackHeights> tracks) const override;

 private:
  const GenerationPlan& plan_;
};

}  // namespace niwelak::generate
