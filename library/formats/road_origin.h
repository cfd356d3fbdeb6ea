#pragma once
// Where a road profile came from, in words, as `info` shows it and as the
// files made from it record it: a pass of the program, a realization and
// track of a `generate` run, or what a file made by another subcommand
// says of itself.
#include <optional>
#include <string>

#include "library/formats/provenance.h"
#include "library/formats/results_block.h"

namespace niwelak::internal {

// Block `block` (1-based) of a results file, with the sidecar that
// describes the file, if any; `sidecarIgnored` when one was there but
// does not describe it.
//   "pass 2 of the program"
//   "generated: seed 7, realization 2, track 1 of 3 at v = -0.7 m; ISO 8608 class C"
std::string blockOrigin(const ResultsBlock& b, int block, const std::optional<generate::Provenance>& sidecar,
                        bool sidecarIgnored);

// Track `track` (1-based) of realization `realization` (0 when the file
// numbers none) of a CSV or OpenCRG file whose comments state `facts`.
std::string fileTrackOrigin(const generate::Provenance& facts, int realization, int track);

// What the program's block itself records of how it was made: the pass,
// the road class, the band, the tyre filter and the grid, as printed.
generate::Provenance blockFacts(const ResultsBlock& b, int block);

}  // namespace niwelak::internal
