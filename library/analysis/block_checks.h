#pragma once
// `niwelak-tool check`: what a block of the results file must satisfy if the
// program computed it as intended, each with the largest deviation found
// and the bound that the printed digits and the program's single-precision
// arithmetic allow for it.
#include <optional>
#include <string>
#include <vector>

#include "library/formats/results_block.h"

namespace niwelak::tool {

struct CheckOutcome {
  std::string name;
  bool ran = false;        // false: the data for it is missing (see `note`)
  bool applicable = true;  // false: the block has nothing to check here
  double deviation = 0.0;  // the worst item: the largest deviation / bound
  double bound = 0.0;
  std::string unit;        // of deviation and bound ("" for relative ones)
  std::string where;       // the worst item, with its line
  std::string note;
  bool holds() const { return !applicable || (ran && deviation <= bound); }
};

// One spectral line in the list of the largest relative deviations.
struct SpectrumLine {
  int K = 0;
  double omega = 0.0, periodogram = 0.0, model = 0.0, relative = 0.0, bound = 0.0;
};

// One band of the band-averaged comparison: the mean of periodogram / road
// PSD over its lines must lie within [1 - allowedBelow, 1 + allowedAbove].
struct SpectrumBand {
  int firstK = 0, lastK = 0, lines = 0;
  double omegaLow = 0.0, omegaHigh = 0.0;
  double meanRatio = 0.0;
  double allowedBelow = 0.0, allowedAbove = 0.0;
  bool holds() const { return meanRatio >= 1 - allowedBelow && meanRatio <= 1 + allowedAbove; }
};

// How the lines of a profile were drawn, as the spectrum comparison reads
// them: fixed amplitudes, every line the road PSD (the interactive
// program), or random ones scattering about it (the companion's generator).
enum class LineAmplitudes { Fixed, Random };

struct BlockCheck {
  int index = 0;
  // Known when the spectrum could be compared with the road PSD.
  std::optional<LineAmplitudes> amplitudes;
  std::vector<CheckOutcome> checks;
  // Which comparison of the periodogram with the road PSD was made, and why.
  std::string spectrumComparison;
  std::vector<SpectrumLine> largestSpectrumDeviations;  // line by line: largest deviation / bound first
  std::vector<SpectrumBand> spectrumBands;              // band-averaged: every band, by frequency
  bool holds() const {
    for (const CheckOutcome& c : checks)
      if (!c.holds()) return false;
    return true;
  }
};

BlockCheck checkBlock(const ResultsBlock& b, int index);

// The road spectrum a profile was drawn from, as a file of heights alone
// may record it (generate's npy): exact numbers, no printed digits.
struct DrawnSpectrum {
  double WE = 0.0, GWM0 = 0.0;  // G(OMEGA) = GWM0 (OMEGA / OMEGA0)^-WE [m^3/rad]
  double omegaLow = 0.0, omegaHigh = 0.0;  // the band OMODD to OMODG [rad/m]
  double SLA = 0.0;             // tyre half length [m]; 0 without the filter
};

// The spectrum comparison of a generated block for a profile of exact
// heights z at `step`, one period of a periodic road drawn by the
// generator from `spectrum`: every band of lines against the line model,
// and no power outside the band beyond the rounding of a double transform.
BlockCheck checkDrawnProfile(const std::vector<double>& z, double step, const DrawnSpectrum& spectrum, int index);

// The kind of amplitudes the spectrum check finds in the heights `z` of
// block `b`, for the analyses that must treat the two alike.
std::optional<LineAmplitudes> lineAmplitudes(const ResultsBlock& b, const std::vector<double>& z);

}  // namespace niwelak::tool
