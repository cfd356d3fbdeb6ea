#include "niwelak/checks.h"

#include "library/results_conversion.h"
#include "tool/analysis/band_averaged_spectrum.h"

namespace niwelak {

static_assert(BAND_AVERAGE_RISK == tool::BAND_AVERAGE_RISK, "the public risk is the checks' own");

BlockCheck checkBlock(const ResultsBlock& block, int index) {
  return library::toPublic(tool::checkBlock(library::toInternal(block), index));
}

}  // namespace niwelak
