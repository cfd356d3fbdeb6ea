#include "niwelak/checks.h"

#include "library/spectrum_analysis.h"
#include "library/analysis/block_checks.h"

namespace niwelak {

BlockCheck checkBlock(const ResultsBlock& block, int index) { return internal::checkResultsBlock(block, index); }

BlockCheck checkDrawnProfile(const std::vector<double>& heights, double step, const DrawnSpectrum& s, int index) {
  library::requireFinite(heights);
  return internal::checkDrawnHeights(heights, step, s, index);
}

}  // namespace niwelak
