#pragma once
// Comma-separated output: a header `x_m,track1_m,...`, then one row per
// point with x and the height of every track.  Several realizations follow
// one another in one table with a leading `realization` column (from 1).
// Heights are written in the shortest form that reads back to the same
// double.
//
// Right after the header, comment lines say what the road is: the
// provenance of the run, one "# key: value" line per fact
// (generation_provenance.h, provenance_text.h), where numpy, pandas and
// MATLAB skip them as the README shows.  The tool's reader takes the
// lead-in apart from the road by lead_in_m, and knows from periodic
// whether the road repeats after its last point.
#include <cstdio>
#include <string>

#include "library/formats/road_layout.h"
#include "library/generate/generation_plan.h"

namespace niwelak::generate {

// The comment lines of the plan's output, each ending in a line feed.
std::string roadCsvComments(const GenerationPlan& plan);

// Rows are formatted in pieces on the layout's threads and written in
// order (output_blocks.h): the bytes do not depend on the number of
// threads.  x is x0 + n step, n from minus the lead-in's points.
class CsvRoadWriter : public RoadWriter {
 public:
  CsvRoadWriter(std::FILE* out, RoadLayout layout);
  PieceList pieces(std::uint64_t index, std::span<const TrackHeights> tracks) const override;

 private:
  // What comes before the first row: the column names and the comments.
  std::string header() const;

  const RoadLayout layout_;
};

}  // namespace niwelak::generate
