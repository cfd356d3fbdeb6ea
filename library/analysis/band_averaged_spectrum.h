#pragma once
// The spectrum comparison for profiles whose line amplitudes are random,
// as the companion's generator draws them: one line of such a profile
// scatters about the road PSD by its own size, so the periodogram is
// compared with the model averaged over bands of lines, within the
// sampling bound of the band's number of lines.
#include <string>
#include <vector>

#include "library/analysis/block_checks.h"

namespace niwelak::internal {

// One spectral line strictly inside the band, where the road PSD is known
// to lie between `low` and `high` (the printed digits of WE, GWM0 and SLA
// and the rounding of the model), with `model` between them.
struct ModelLine {
  int K = 0;
  double omega = 0.0;
  double periodogram = 0.0;
  double model = 0.0, low = 0.0, high = 0.0;
  double lineByLineBound = 0.0;  // relative bound of the fixed-amplitude comparison
};

// The chance that a block drawn as the model says fails the comparison is
// BAND_AVERAGE_RISK of niwelak/checks.h.

// Bands hold at least this many lines and span at least an octave.
inline constexpr int MIN_BAND_LINES = 32;

// Largest relative deviation of the mean of `lines` independent
// exponential ratios from 1 that occurs with probability at most `risk`,
// above and below (see the .cpp).
double samplingBoundAbove(int lines, double risk);
double samplingBoundBelow(int lines, double risk);

// Median over the well-determined lines of |ln(periodogram / model)|:
// about 0 when every line carries its model amplitude, about 0.75 when the
// amplitudes are random.  Negative when no line is well determined.
double lineScatter(const std::vector<ModelLine>& lines);

// Scatter above which a block is taken to have random amplitudes.
inline constexpr double RANDOM_SCATTER = 0.1;

// `amplitudeNoise` bounds |DFT_K| / N of the heights' printing and
// rounding errors; `scale` is DOMEGA / 2.
CheckOutcome compareBandAveraged(const std::vector<ModelLine>& lines, double amplitudeNoise, double scale,
                                 std::vector<SpectrumBand>& bands);

}  // namespace niwelak::internal
