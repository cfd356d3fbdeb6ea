#include "library/analysis/band_averaged_spectrum.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace niwelak::internal {
namespace {

// Lines whose periodogram the printed digits, not the road, could set by
// more than this part of its amplitude are left out of the averages.
constexpr double MAX_RELATIVE_NOISE = 0.01;

// The root of an increasing f on (lo, hi) with f(lo) < 0 < f(hi).
template <typename F>
double increasingRoot(F f, double lo, double hi) {
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) < 0 ? lo : hi) = mid;
  }
  return hi;
}

}  // namespace

// With random amplitudes the line K of a track is A_K w_K, w_K a standard
// circular complex Gaussian drawn afresh at every line (mixing tracks line
// by line keeps this for each of them), so periodogram / PSD = |w_K|^2 is
// exponential with mean 1, independently from line to line.  The mean R of
// M such ratios is Gamma(M, 1/M), and Chernoff's bound gives, for e > 0,
//   P(R >= 1 + e) <= exp(-M (e - ln(1 + e))),
//   P(R <= 1 - e) <= exp(-M (-e - ln(1 - e))).
// Each bound below is the e at which its tail probability is `risk`.
double samplingBoundAbove(int lines, double risk) {
  const double target = std::log(1 / risk) / lines;
  return increasingRoot([&](double e) { return e - std::log1p(e) - target; }, 0.0, 1e6);
}

double samplingBoundBelow(int lines, double risk) {
  const double target = std::log(1 / risk) / lines;
  return increasingRoot([&](double e) { return -e - std::log1p(-e) - target; }, 0.0, 1.0);
}

double lineScatter(const std::vector<ModelLine>& lines) {
  std::vector<double> logs;
  for (const ModelLine& l : lines) {
    if (l.lineByLineBound > 0.01) continue;
    logs.push_back(l.periodogram > 0 ? std::fabs(std::log(l.periodogram / l.model))
                                     : std::numeric_limits<double>::infinity());
  }
  if (logs.empty()) return -1.0;
  const auto middle = logs.begin() + static_cast<std::ptrdiff_t>(logs.size() / 2);
  std::nth_element(logs.begin(), middle, logs.end());
  return *middle;
}

CheckOutcome compareBandAveraged(const std::vector<ModelLine>& all, double amplitudeNoise, double scale,
                                 std::vector<SpectrumBand>& bands) {
  CheckOutcome c;
  c.name = "spectrum: periodogram = road PSD, band-averaged";
  bands.clear();
  std::vector<ModelLine> lines;
  std::vector<double> noise;  // amplitudeNoise over the smallest amplitude the line may have
  for (const ModelLine& l : all) {
    if (!(l.low > 0)) continue;
    const double relative = amplitudeNoise / std::sqrt(l.low * scale);
    if (relative > MAX_RELATIVE_NOISE) continue;
    lines.push_back(l);
    noise.push_back(relative);
  }
  if (lines.empty()) {
    c.note = all.empty() ? "no line lies inside the band" : "every line inside the band is below the printed digits";
    c.applicable = !all.empty();
    return c;
  }

  // Bands of consecutive lines, each at least an octave and MIN_BAND_LINES
  // wide, so that the low end, where lines are few, is averaged too; a
  // short remainder joins the band before it.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [first, last)
  std::size_t start = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool wide = i + 1 - start >= static_cast<std::size_t>(MIN_BAND_LINES) &&
                      lines[i].omega >= 2 * lines[start].omega;
    if (wide) {
      ranges.emplace_back(start, i + 1);
      start = i + 1;
    }
  }
  if (start < lines.size()) {
    if (!ranges.empty() && lines.size() - start < static_cast<std::size_t>(MIN_BAND_LINES)) {
      ranges.back().second = lines.size();
    } else {
      ranges.emplace_back(start, lines.size());
    }
  }

  // Both tails of every band share the risk, so that a block drawn from
  // its model fails anywhere with probability at most BAND_AVERAGE_RISK.
  const double risk = BAND_AVERAGE_RISK / (2.0 * static_cast<double>(ranges.size()));
  c.ran = true;
  double worstRatio = -1.0;
  for (const auto& [first, last] : ranges) {
    const int M = static_cast<int>(last - first);
    double ratio = 0, noiseSquares = 0, lo = std::numeric_limits<double>::infinity(), hi = 0;
    for (std::size_t i = first; i < last; ++i) {
      ratio += lines[i].periodogram / lines[i].model;
      noiseSquares += noise[i] * noise[i];
      lo = std::min(lo, lines[i].low / lines[i].model);
      hi = std::max(hi, lines[i].high / lines[i].model);
    }
    ratio /= M;
    // The printed heights differ from the drawn ones by errors whose line
    // amplitude is at most amplitudeNoise; by the triangle inequality in
    // the mean square over the band, sqrt(R) moves by at most the root
    // mean square of the lines' relative noise.  The model itself is known
    // only within [lo, hi] of its value.
    const double delta = std::sqrt(noiseSquares / M);
    const double above = hi * std::pow(std::sqrt(1 + samplingBoundAbove(M, risk)) + delta, 2) - 1;
    const double below = 1 - lo * std::pow(std::max(0.0, std::sqrt(1 - samplingBoundBelow(M, risk)) - delta), 2);
    SpectrumBand band{lines[first].K, lines[last - 1].K, M, lines[first].omega, lines[last - 1].omega,
                      ratio, below, above};
    bands.push_back(band);
    const double deviation = ratio - 1;
    const double bound = deviation >= 0 ? above : below;
    if (std::fabs(deviation) / bound > worstRatio) {
      worstRatio = std::fabs(deviation) / bound;
      c.deviation = std::fabs(deviation);
      c.bound = bound;
      c.where = fmt::format("K = {} to {} ({} lines, OMEGA = {:.6g} to {:.6g} rad/m)", band.firstK, band.lastK, M,
                            band.omegaLow, band.omegaHigh);
    }
  }
  return c;
}

}  // namespace niwelak::internal
