#pragma once
// The provenance of a file made from another one (export, excite, psd,
// iri): which file and which of its profiles, where they came from, and
// what that input says of itself, under "input." keys:
//   input           the path as given, quoted for a shell
//   input_profiles  the profiles used, as info names them ("block 2",
//                   "realization 1, track2_m"), or "every profile (N)"
//   origin          where the profile came from (road_origin.h); for
//                   several, one "name: origin" after another, "; " apart
//   input.*         the input's own provenance: a CSV's comment lines, a
//                   wyn file's sidecar, or for a block of the program what
//                   the block records of itself (input.block_N.* for each
//                   of several blocks)
#include <string>
#include <vector>

#include "library/formats/provenance.h"
#include "library/formats/road_input.h"

namespace niwelak::internal {

struct InputPart {
  std::string name;    // "block 2", "realization 1, track2_m"
  std::string origin;  // road_origin.h
  int block = 0;       // 1-based block of a results file; 0 for CSV
};

InputPart partOf(const RoadProfile& profile);

// More profiles than this are named as "every profile (N)" or by count,
// and their origins are left to the input's facts.
inline constexpr std::size_t MAX_NAMED_PARTS = 16;

generate::Provenance inputFacts(const std::string& path, const RoadInput& in, const std::vector<InputPart>& used);

}  // namespace niwelak::internal
