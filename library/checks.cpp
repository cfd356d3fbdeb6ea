#include "niwelak/checks.h"

#include <numbers>

#include "library/spectrum_analysis.h"
#include "library/analysis/band_averaged_spectrum.h"
#include "library/analysis/block_checks.h"

namespace niwelak {

static_assert(BAND_AVERAGE_RISK == tool::BAND_AVERAGE_RISK, "the public risk is the checks' own");

BlockCheck checkBlock(const ResultsBlock& block, int index) { return tool::checkResultsBlock(block, index); }

BlockCheck checkDrawnProfile(const std::vector<double>& heights, double step, const DrawnSpectrum& s, int index) {
  library::requireFinite(heights);
  const double twoPi = 2 * std::numbers::pi;
  const tool::DrawnSpectrum drawn{s.we, s.gwm0, twoPi / s.waveHigh, twoPi / s.waveLow, s.tyreHalfLength};
  return tool::checkDrawnProfile(heights, step, drawn, index);
}

}  // namespace niwelak
