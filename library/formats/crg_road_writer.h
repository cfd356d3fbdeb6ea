#pragma once
// OpenCRG output: one long section per track at its lateral position,
// tracks centred on the reference line, one cross section per point along
// it.  Text data records are 80 characters, eight 10-character reals
// (LRFI) or four 20-character ones (LDFI), a cross section continuing on
// further records when it holds more; binary data (KRBI, KDBI) are the
// numbers themselves (crg_text.h).  A road of one track gets a second long
// section of missing values one track spacing to its left, because readers
// of the format refuse a surface of a single long section.
#include <cstdio>
#include <string>

#include "library/formats/crg_text.h"
#include "library/formats/road_layout.h"
#include "library/generate/generation_plan.h"

namespace niwelak::generate {

// Why the plan cannot be written as a road surface file, or empty.
std::string crgRestrictions(const GenerationPlan& plan);

// The lateral layout and extent of a road surface: u is x, the long
// sections are the tracks at their positions, which must be evenly spaced
// (the layout's trackSpacing).
CrgSurface crgSurface(const RoadLayout& layout, CrgPrecision precision, CrgEncoding encoding = CrgEncoding::Text);

// The data are formatted in pieces on the layout's threads and written in
// order (output_blocks.h): the bytes do not depend on the number of
// threads.  The layout holds one realization.
class CrgRoadWriter : public RoadWriter {
 public:
  CrgRoadWriter(std::FILE* out, RoadLayout layout, CrgPrecision precision, CrgEncoding encoding = CrgEncoding::Text);
  PieceList pieces(std::uint64_t index, std::span<const TrackHeights> tracks) const override;

 private:
  // Everything before the data: $CT, $ROAD_CRG, $KD_Definition, the line of $.
  std::string header() const;

  const RoadLayout layout_;
  const CrgSurface surface_;
};

}  // namespace niwelak::generate
